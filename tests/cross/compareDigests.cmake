# Runs the native digest table and the cross-built one under the emulator and
# fails unless both ran cleanly and printed the same table.
#   cmake -DEMULATOR=... -DCROSS=... -DNATIVE=... -P compareDigests.cmake
if(NOT EXISTS "${NATIVE}")
  message(FATAL_ERROR "no native digest table at ${NATIVE}: build the clang preset first "
                      "(cmake --workflow --preset clang), or set CORVEL_NATIVE_DIGESTS")
endif()
execute_process(COMMAND "${NATIVE}" OUTPUT_VARIABLE native ERROR_VARIABLE nativeErrors RESULT_VARIABLE nativeStatus)
execute_process(COMMAND ${EMULATOR} "${CROSS}" OUTPUT_VARIABLE cross ERROR_VARIABLE crossErrors RESULT_VARIABLE crossStatus)
message("| fence | leaf | depth | size | shadeRays | shadowRays | isectTests | leafVisits | image digest | counts digest |")
message("|---|---|---|---|---|---|---|---|---|---|")
message("${cross}native: ${nativeErrors}emulated: ${crossErrors}")
if(NOT nativeStatus EQUAL 0 OR NOT crossStatus EQUAL 0)
  message(FATAL_ERROR "a kernel differs from the reference loop (native status ${nativeStatus}, emulated ${crossStatus})")
endif()
if(NOT native STREQUAL cross)
  message(FATAL_ERROR "the emulated table differs from the native one:\n${native}")
endif()
