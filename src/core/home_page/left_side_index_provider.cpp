/*
 * Keeps the current side-navigation key and signals when it changes.
 */
#include "core/home_page/left_side_index_provider.h"

LeftSideIndexProvider &LeftSideIndexProvider::instance()
{
    static LeftSideIndexProvider provider;
    return provider;
}

void LeftSideIndexProvider::resetForTest()
{
    // Resets through set on the same object, so existing connections survive.
    instance().set(HomeNavKey::bills);
}

void LeftSideIndexProvider::set(const QString &key)
{
    if (key == _value)
        return;
    _value = key;
    emit changed(_value);
}
