#pragma once
#include "pch_logic.h"
#include <gtest/gtest.h>
