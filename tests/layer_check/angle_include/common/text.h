#pragma once
#include <vector>
#include <walk/walk.h>
