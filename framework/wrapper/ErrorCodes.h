#pragma once

// The error codes the framework and the applets return and store as the last
// error. One name per code; the comment says what the code means here.
namespace kelo::errors {

inline constexpr int kErrNoAccess = -12;            // read-only parameter, or a host entry point or handle missing
inline constexpr int kErrGeneratorBusy = -60;       // the trigger generator is still busy with an earlier pulse
inline constexpr int kErrNotInitialised = -100;     // design not loaded or inner host handle not created
inline constexpr int kErrBufferTooSmall = -500;     // the caller's buffer is too small
inline constexpr int kErrInvalidHandle = -2001;     // invalid handle
inline constexpr int kErrAccessRefused = -2031;     // host not bound, design refused an access or answered oddly
inline constexpr int kErrInvalidParameter = -2070;  // unknown id, name, index or port, or a null pointer
inline constexpr int kErrNoMapping = -2075;         // no description for the port, or a value without a design mapping
inline constexpr int kErrNoSuchFile = -2076;        // file missing or of the wrong type
inline constexpr int kErrValueType =
    -2078;  // value type not accepted; a pulse form downscale the trigger period refuses
inline constexpr int kErrTimingConflict =
    -2079;  // a trigger rate, delay or width the pulse form generators cannot take
inline constexpr int kErrNotImplemented = -2130;      // not implemented, or an unknown information code
inline constexpr int kErrNotSoftwareTrigger = -2140;  // a software trigger outside the software trigger mode
inline constexpr int kErrTriggerNotActive = -2141;    // a software trigger while the trigger is stopped
inline constexpr int kErrConfigMismatch = -5000;      // the configuration file does not fit this applet
inline constexpr int kErrFileAccess = -5001;          // the file cannot be written or read
inline constexpr int kErrValueRefused = -6000;        // value out of range or not in its table
inline constexpr int kErrNotOnStep = -7080;           // value not a multiple of the step
inline constexpr int kErrKeyNotFound = -8000;         // key not found in a configuration file

}  // namespace kelo::errors
