#pragma once
#include "walk/walk.h"
