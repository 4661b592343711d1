#pragma once

#include <memory>
#include <utility>

// A request takes its copy of the request layer's environment when it
// starts; one still under way when its test ended can end in a later test,
// and the fixture its hooks captured is gone by then. Hooks made through
// `guard` do nothing once `end()` was called (a default answer for those
// that answer).
class FixtureAlive {
public:
    void end() { _alive.reset(); }
    template<typename F> auto guard(F f) const
    {
        return [alive = std::weak_ptr<bool>(_alive), f](auto &&...args) {
            using Result = decltype(f(std::forward<decltype(args)>(args)...));
            if (alive.expired())
                return Result();
            return f(std::forward<decltype(args)>(args)...);
        };
    }

private:
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
