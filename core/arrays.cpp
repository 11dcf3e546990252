#include "core/arrays.hpp"
