#include "foundation/exception.h"
