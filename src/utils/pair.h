/*
 * Carries two values as one result and can print them as text, choosing the form of each by its
 * type at compile time.
 */
#pragma once

#include "common/json/json.h"

#include <QString>
#include <concepts>
#include <type_traits>

// Two values returned together.
template<typename A, typename B> struct Pair {
    A first;
    B second;

    Pair(A first_, B second_)
        : first(std::move(first_))
        , second(std::move(second_))
    {
    }

    // "first=3;second=2.8"
    QString toString() const
    {
        return QStringLiteral("first=") + textOf(first) + QStringLiteral(";second=") + textOf(second);
    }

private:
    // Numbers print the way the runtime prints them (a double keeps ".0").
    template<typename T> static QString textOf(const T &value)
    {
        // bool is tested first because it also counts as integral and would otherwise reach the
        // number branch. A type that fits no branch needs its own toString(), as a nested Pair
        // has.
        if constexpr (std::is_same_v<T, bool>)
            return value ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_floating_point_v<T>)
            return doubleToText(double(value));
        else if constexpr (std::is_integral_v<T>)
            return QString::number(value);
        else if constexpr (std::is_convertible_v<T, QString>)
            return QString(value);
        else
            return value.toString();
    }
};

// Lets the types be deduced: Pair(3, 2.8) is a Pair<int, double>.
template<typename A, typename B> Pair(A, B) -> Pair<A, B>;
