#pragma once

#include <QtGlobal>

#include <atomic>
#include <optional>
#include <utility>

// An optional value held behind one shared, reference-counted pointer and
// copied only when a holder changes it. Copying a holder costs one pointer
// and one atomic increment, so records that carry large nested values (a
// bill's category and extra) stay small and many records can share one
// value. Reads go through the const accessors; a non-const access detaches.
// Used like std::optional: test, `*`, `->`, `= value`, `= std::nullopt`.
template<typename T> class CowBox {
public:
    CowBox() noexcept = default;
    CowBox(std::nullopt_t) noexcept { }
    CowBox(const T &value)
        : _node(new Node { 1, value })
    {
    }
    CowBox(T &&value)
        : _node(new Node { 1, std::move(value) })
    {
    }
    CowBox(const std::optional<T> &value)
        : _node(value ? new Node { 1, *value } : nullptr)
    {
    }
    CowBox(std::optional<T> &&value)
        : _node(value ? new Node { 1, std::move(*value) } : nullptr)
    {
    }
    CowBox(const CowBox &other) noexcept
        : _node(other._node)
    {
        if (_node)
            _node->ref.fetch_add(1, std::memory_order_relaxed);
    }
    CowBox(CowBox &&other) noexcept
        : _node(std::exchange(other._node, nullptr))
    {
    }
    ~CowBox() { release(); }

    CowBox &operator=(const CowBox &other) noexcept
    {
        CowBox copy(other);
        swap(copy);
        return *this;
    }
    CowBox &operator=(CowBox &&other) noexcept
    {
        CowBox moved(std::move(other));
        swap(moved);
        return *this;
    }
    CowBox &operator=(std::nullopt_t) noexcept
    {
        reset();
        return *this;
    }
    CowBox &operator=(const T &value) { return *this = CowBox(value); }
    CowBox &operator=(T &&value) { return *this = CowBox(std::move(value)); }
    CowBox &operator=(const std::optional<T> &value) { return *this = CowBox(value); }
    CowBox &operator=(std::optional<T> &&value) { return *this = CowBox(std::move(value)); }

    void swap(CowBox &other) noexcept { std::swap(_node, other._node); }
    void reset() noexcept
    {
        release();
        _node = nullptr;
    }
    template<typename... Args> T &emplace(Args &&...args)
    {
        *this = CowBox(T(std::forward<Args>(args)...));
        return _node->value;
    }

    bool has_value() const noexcept { return _node != nullptr; }
    explicit operator bool() const noexcept { return _node != nullptr; }

    const T &operator*() const { return _node->value; }
    const T *operator->() const { return &_node->value; }
    T &operator*() { return mut(); }
    T *operator->() { return &mut(); }
    const T &value() const { return _node->value; }
    T value_or(const T &fallback) const { return _node ? _node->value : fallback; }

    // The value for changing it; a shared value is copied first.
    T &mut()
    {
        Q_ASSERT(_node);
        if (_node->ref.load(std::memory_order_acquire) != 1) {
            Node *own = new Node { 1, _node->value };
            release();
            _node = own;
        }
        return _node->value;
    }

    // Whether two holders share one value (no copy was made).
    bool sharesWith(const CowBox &other) const noexcept { return _node && _node == other._node; }

    std::optional<T> toOptional() const { return _node ? std::optional<T>(_node->value) : std::nullopt; }
    operator std::optional<T>() const { return toOptional(); }

    friend bool operator==(const CowBox &a, const CowBox &b)
    {
        if (a._node == b._node)
            return true;
        if (!a._node || !b._node)
            return false;
        return a._node->value == b._node->value;
    }
    friend bool operator==(const CowBox &a, std::nullopt_t) noexcept { return !a._node; }
    friend bool operator==(const CowBox &a, const T &b) { return a._node && a._node->value == b; }
    friend bool operator==(const CowBox &a, const std::optional<T> &b) { return b ? a == *b : !a._node; }

private:
    struct Node {
        std::atomic<int> ref;
        T value;
    };

    void release() noexcept
    {
        if (_node && _node->ref.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete _node;
    }

    Node *_node = nullptr;
};

template<typename T> Q_DECLARE_TYPEINFO_BODY(CowBox<T>, Q_RELOCATABLE_TYPE);
