// The paint manager's notifiers and pre-message filters: each listener at most once, in the order
// added, called from a copy so that a listener may add or remove listeners while it is called.
#pragma once

#include <algorithm>
#include <vector>

template <typename Listener>
class CListenerList {
public:
    // False for null or a listener already in the list.
    bool Add(Listener* listener)
    {
        if (listener == nullptr || std::find(list.begin(), list.end(), listener) != list.end())
            return false;
        list.push_back(listener);
        return true;
    }
    // False when the listener is not in the list.
    bool Remove(Listener* listener)
    {
        const auto it = std::find(list.begin(), list.end(), listener);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    }
    // The listeners as they are now, to call one after the other.
    std::vector<Listener*> Snapshot() const { return list; }

private:
    std::vector<Listener*> list;
};
