/*
 * Looks up request fields by linear scan: the first of several equal names wins, and an absent
 * field cannot be told from an empty one, since both give an empty string.
 */
#include "dataserver/service/HttpMessage.h"

#include <strings.h>

std::string CHttpRequest::Query(std::string_view name) const
{
    for (const auto& [key, value] : query)
        if (key == name)
            return value;
    return {};
}

std::string CHttpRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0)
            return value;
    return {};
}

void CHttpResponse::Set(int code, std::string text, std::string type)
{
    status = code;
    body = std::move(text);
    contentType = std::move(type);
}
