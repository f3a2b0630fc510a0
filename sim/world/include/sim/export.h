/*
 * Marks public symbols: dllexport while building on Windows, dllimport for users, default
 * visibility elsewhere.
 */
#pragma once

#if defined(_WIN32)
#ifdef SIMPC_BUILDING
#define SIMPC_API __declspec(dllexport)
#else
#define SIMPC_API __declspec(dllimport)
#endif
#else
#define SIMPC_API __attribute__((visibility("default")))
#endif
