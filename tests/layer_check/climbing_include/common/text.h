#pragma once
#include "common/../walk/walk.h"
