#include "viewport/viewport.hpp"
