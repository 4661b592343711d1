#pragma once
#include "pch/core_pch.h"
#include <QtWidgets>
