#pragma once

#if defined(_WIN32)
#define SIMPC_API
#else
#define SIMPC_API __attribute__((visibility("default")))
#endif
