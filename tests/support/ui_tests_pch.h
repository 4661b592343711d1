#pragma once
// The widget tests' precompiled header (see core_tests_pch.h).
#include "pch/ui_pch.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "support/qt_printers.h"
