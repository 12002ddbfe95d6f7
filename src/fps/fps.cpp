#include "fps/fps.hpp"
