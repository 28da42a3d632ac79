// PinyinInitials lives in foundation so that Loadwell can fill PYCode too.
#pragma once
#include "foundation/PinyinInitials.h"
