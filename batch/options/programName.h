#pragma once

// How RayTracerBatch names itself: every message it writes on the error
// stream starts with batchPrefix.
inline constexpr const char* batchProgram = "RayTracerBatch";
inline constexpr const char* batchPrefix = "RayTracerBatch: ";
