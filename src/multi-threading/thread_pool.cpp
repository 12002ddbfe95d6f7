#include "multi-threading/thread_pool.hpp"
