#pragma once

#include "common/json/json.h"

// A JSON value written as text, for the tests' tables of records.
inline Json j(const char *text)
{
    return Json::parse(text);
}
