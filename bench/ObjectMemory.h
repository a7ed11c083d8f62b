// What one applet object holds on the heap, counted by this program's own
// allocation counter: the program replaces malloc and its kin, and an
// allocation counts for the applet when the first of the project's own
// libraries on its call stack is the plug-in (not the host stand-in, the
// design runtime or the hardware stand-in). The lookup-table channels and the
// string scratch buffer, which the applet must hold at their full size, are
// counted apart and left out of the object's figure.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

class PluginSession;

struct ObjectMemory {
    size_t bytes = 0;        // held by the object after start-up, the exclusions left out
    size_t allocations = 0;  // blocks held, the exclusions left out
    size_t lutBytes = 0;     // lookup-table channels (excluded)
    size_t lutBlocks = 0;
    size_t scratchBytes = 0;  // the string scratch buffer (excluded)
    size_t processBytes = 0;  // held by the plug-in after the object's release: made once per process
};

// Starts an applet object of the session's plug-in (which must not be
// started), counts what it holds, and releases it again.
ObjectMemory measureObjectMemory(PluginSession& session, const std::string& deliverable);

// The bound the figure is judged by.
inline constexpr size_t kObjectMemoryGoal = 64 * 1024;

// One line per deliverable, under a heading that names what is left out.
void printObjectMemory(std::ostream& out, const std::vector<std::pair<std::string, ObjectMemory>>& figures);
