/*
 * Asks libproxy for the proxies of one URL and copies out the first that is not direct.
 */
#include "server/SystemProxy.h"

#include <proxy.h>

#include <cstring>

std::string systemProxyFor(const std::string& url)
{
    pxProxyFactory* factory = px_proxy_factory_new();
    if (!factory)
        return {};
    std::string proxy;
    if (char** proxies = px_proxy_factory_get_proxies(factory, url.c_str())) {
        // A null pointer ends the list. A direct entry ahead of a proxy is passed over, not
        // obeyed.
        for (char** p = proxies; *p && proxy.empty(); ++p) {
            if (std::strncmp(*p, "direct://", 9) != 0)
                proxy = *p;
        }
        px_proxy_factory_free_proxies(proxies);
    }
    px_proxy_factory_free(factory);
    return proxy;
}
