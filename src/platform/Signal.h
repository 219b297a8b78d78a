#pragma once
// A list of subscribers to one moment. Each subscriber is added with connect() and removed
// with the id it got back; emitting calls them in the order they were added. A subscriber
// added or removed while the signal is emitting takes effect from the next emit.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace scope {

template <class... A>
class Signal {
public:
    using Fn = std::function<void(A...)>;
    using Id = uint64_t;

    Id connect(Fn f) {
        subscribers_.push_back({++lastId_, std::move(f)});
        return lastId_;
    }
    // Ahead of every current subscriber (one that must see the moment before the others).
    Id connectFirst(Fn f) {
        subscribers_.insert(subscribers_.begin(), Subscriber{++lastId_, std::move(f)});
        return lastId_;
    }
    void disconnect(Id id) {
        std::erase_if(subscribers_, [id](const Subscriber& s) { return s.id == id; });
    }
    void clear() { subscribers_.clear(); }
    bool empty() const { return subscribers_.empty(); }

    template <class... Args>
    void emit(Args&&... args) const {
        if (subscribers_.empty()) return;
        const std::vector<Subscriber> now = subscribers_;
        for (const Subscriber& s : now) s.fn(args...);
    }

private:
    struct Subscriber {
        Id id;
        Fn fn;
    };
    std::vector<Subscriber> subscribers_;
    Id lastId_ = 0;
};

// The subscriptions one owner holds to several signals, to drop them together.
class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    // An owner destroyed without being disabled first (a game shutting down deletes its
    // scene as it stands) must not leave its subscribers behind for the next game.
    ~Subscriptions() { dropAll(); }
    template <class... A, class F>
    void add(Signal<A...>& signal, F f) {
        const auto id = signal.connect(std::move(f));
        drops_.push_back([&signal, id] { signal.disconnect(id); });
    }
    void dropAll() {
        for (auto& d : drops_) d();
        drops_.clear();
    }

private:
    std::vector<std::function<void()>> drops_;
};

}  // namespace scope
