// appletctl: a small host for trying a plug-in by hand.
//
//   appletctl [-v] <deliverable> [command | -]
//
// Loads the host stand-in and lib<deliverable>.so from the build's lib/,
// starts the applet object and runs one command on it (default: info), or
// with `-` a session: the commands read from standard input, one per line,
// all on the same object. With -v each command's output is followed by the
// design accesses it made, as the host stand-in logged them; those of
// `start` are the ones of start-up.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "PluginSession.h"
#include "kelo_sim/hostlib_control.h"
#include "profile/DeliverableProfile.h"
#include "wrapper/FgQorWrapper.h"

namespace appletctl {

// A command table entry: the word typed, the usage text printed by usage(), and the handler. The
// handler gets only the arguments after the command word. It returns 0 on success, 1 when an
// applet call fails and 2 on bad usage, as the handlers here use these codes.
struct Command {
    const char* name;
    const char* help;
    int (*run)(PluginSession& session, int argc, char** argv);
};

// Prints the identity strings and id from the wrapper object, then the parameter count from the
// plug-in's exported Fg_getNrOfParameter on the session handle. It ignores its arguments and
// returns 0.
int showInfo(PluginSession& session, int, char**) {
    FgQorWrapper* applet = session.applet();
    std::printf("manufacturer: %s\n", applet->getManufacturer());
    std::printf("type:         %s\n", applet->getCameraType());
    std::printf("version:      %s\n", applet->getCameraVersion());
    std::printf("applet id:    %d\n", applet->getAppletID());
    std::printf("parameters:   %d\n", session.exports().Fg_getNrOfParameter(session.handle()));
    return 0;
}

// The DMA port named by the command's first argument (default 0), or -1.
int portArgument(int argc, char** argv) {
    // With no argument the port is 0.
    if (argc < 1) return 0;
    char* end = nullptr;
    const long port = std::strtol(argv[0], &end, 10);
    // The whole word must parse and lie in 0..7. For example, "3" gives 3, while "3x" (end stops
    // at 'x'), "" (end stays at argv[0]), "8" and "-1" all give -1.
    return end != argv[0] && *end == '\0' && port >= 0 && port < 8 ? int(port) : -1;
}

// GenApi XML description of a port, as the host reads it.
int showXml(PluginSession& session, int argc, char** argv) {
    // A -1 from portArgument is the usage error 2; the description is then fetched in two calls.
    const int port = portArgument(argc, argv);
    if (port < 0) {
        std::fprintf(stderr, "appletctl: xml [port]\n");
        return 2;
    }
    const auto& x = session.exports();
    size_t size = 0;
    // The first call passes a null buffer and only learns the size into `size`.
    if (int code = x.Fg_getParameterInfoXML(session.handle(), port, nullptr, &size); code != 0) {
        std::fprintf(stderr, "appletctl: no description of port %d (error %d)\n", port, code);
        return 1;
    }
    // The second call fills a buffer of exactly that many bytes, passing `size` again.
    std::string text(size, '\0');
    if (int code = x.Fg_getParameterInfoXML(session.handle(), port, text.data(), &size); code != 0) {
        std::fprintf(stderr, "appletctl: error %d\n", code);
        return 1;
    }
    // Output stops at the first NUL in the buffer, so a terminator inside `size` is not printed.
    std::fputs(text.c_str(), stdout);
    return 0;
}

// Prints one description record, indented two spaces per depth. A group prints its label in
// brackets and recurses into its non-null children at depth + 1. Any other record prints its
// label, name, id, access and level, then its range by type, its unit, and for an enum one line
// per entry.
void printRecord(const RegisterInfo* r, int depth) {
    const int indent = 2 * depth;
    if (r->type == RI_GROUP) {
        std::printf("%*s[%s]\n", indent, "", r->label ? r->label : "");
        const auto& g = r->value.group;
        // A null children array is read as an empty group.
        for (int32_t i = 0; g.children != nullptr && i < g.childCount; ++i)
            if (g.children[i] != nullptr) printRecord(g.children[i], depth + 1);
        return;
    }
    // Null label or name strings print as empty.
    std::printf("%*s%s  %s  id %d  access %d  level %d", indent, "", r->label ? r->label : "", r->name ? r->name : "",
                r->id, r->access, r->level);
    const auto& v = r->value;
    switch (r->type) {
    case RI_UINT: std::printf("  u32 %u..%u step %u", v.u32.min, v.u32.max, v.u32.inc); break;
    case RI_INT: std::printf("  i32 %d..%d step %d", v.i32.min, v.i32.max, v.i32.inc); break;
    case RI_UINT64:
        std::printf("  u64 %llu..%llu step %llu", (unsigned long long)v.u64.min, (unsigned long long)v.u64.max,
                    (unsigned long long)v.u64.inc);
        break;
    case RI_INT64:
        std::printf("  i64 %lld..%lld step %lld", (long long)v.i64.min, (long long)v.i64.max, (long long)v.i64.inc);
        break;
    case RI_DOUBLE: std::printf("  double %.17g..%.17g step %.17g", v.dbl.min, v.dbl.max, v.dbl.inc); break;
    case RI_STRING: std::printf("  string \"%s\"", v.string.defaultText ? v.string.defaultText : ""); break;
    case RI_UINT_FIELD: std::printf("  u32[%d] %u..%u", v.u32Field.elementCount, v.u32Field.min, v.u32Field.max); break;
    case RI_DOUBLE_FIELD:
        std::printf("  double[%d] %.17g..%.17g", v.dblField.elementCount, v.dblField.min, v.dblField.max);
        break;
    case RI_ENUM: std::printf("  enum %d entries", v.enumeration.entryCount); break;
    // Types with no case here, such as RI_INT_FIELD, print only their numeric type.
    default: std::printf("  type %d", r->type); break;
    }
    if (r->unit != nullptr && *r->unit != '\0') std::printf("  unit \"%s\"", r->unit);
    std::printf("\n");
    // Enum entries print four columns deeper than their record, as value, label, name. They print
    // only when both the label and value arrays exist; a missing name array or entry prints empty.
    if (r->type == RI_ENUM && v.enumeration.entryLabels != nullptr && v.enumeration.entryValues != nullptr)
        for (int32_t i = 0; i < v.enumeration.entryCount; ++i)
            std::printf("%*s%d  %s  %s\n", indent + 4, "", v.enumeration.entryValues[i],
                        v.enumeration.entryLabels[i] ? v.enumeration.entryLabels[i] : "",
                        v.enumeration.entryNames && v.enumeration.entryNames[i] ? v.enumeration.entryNames[i] : "");
}

// A port's description tree, top-level groups as the host sees them.
int showTree(PluginSession& session, int argc, char** argv) {
    // Same port rules as xml: no argument means port 0, a bad one gives usage error 2.
    const int port = portArgument(argc, argv);
    if (port < 0) {
        std::fprintf(stderr, "appletctl: tree [port]\n");
        return 2;
    }
    // portArgument has limited the port to 0..7, so the unsigned conversion cannot wrap.
    const RegisterInfo* head = session.exports().Fg_getParameterInfo(session.handle(), unsigned(port));
    if (head == nullptr) {
        std::fprintf(stderr, "appletctl: no description of port %d\n", port);
        return 1;
    }
    // The port's top-level groups form a list linked through `next`, and each is printed from
    // depth 0.
    for (const RegisterInfo* group = head; group != nullptr; group = group->next)
        printRecord(group, 0);
    return 0;
}

// The parameter record with `id` in a record or the groups below it, or null.
const RegisterInfo* findRecord(const RegisterInfo* record, int id) {
    // A non-group record matches on its own id. A group's own id is never compared; its children
    // are searched depth-first and the first match wins.
    if (record == nullptr || record->type != RI_GROUP) return record != nullptr && record->id == id ? record : nullptr;
    const auto& group = record->value.group;
    for (int32_t i = 0; group.children != nullptr && i < group.childCount; ++i)
        if (const RegisterInfo* found = findRecord(group.children[i], id)) return found;
    return nullptr;
}

// How a parameter's value is exchanged, as its description record tells:
// a scalar of `type`, or (type 4096) a run over all `count` elements of an
// array of `element`. Names without a record are read as signed 32-bit.
struct ValueType {
    FgParamTypes type = FG_PARAM_TYPE_INT32_T;
    FgParamTypes element = FG_PARAM_TYPE_INT32_T;
    // Zero for scalars. For arrays it is the element count, clamped at 0.
    uint32_t count = 0;
};

// Looks the id up in each top-level group of the port's tree until one matches, then maps the
// record's type to the type used for exchange. If no record is found, or the record is RI_INT,
// RI_ENUM or any unlisted type, the default is a signed 32-bit value.
ValueType typeOf(PluginSession& session, int id, int port) {
    const RegisterInfo* record = nullptr;
    for (const RegisterInfo* group = session.exports().Fg_getParameterInfo(session.handle(), unsigned(port));
         group != nullptr && record == nullptr; group = group->next)
        record = findRecord(group, id);
    // A negative element count becomes 0, which gives a run of no elements.
    const auto array = [](FgParamTypes element, int32_t count) {
        return ValueType{FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS, element, uint32_t(count > 0 ? count : 0)};
    };
    switch (record != nullptr ? record->type : RI_INT) {
    case RI_UINT: return {FG_PARAM_TYPE_UINT32_T};
    case RI_UINT64: return {FG_PARAM_TYPE_UINT64_T};
    case RI_INT64: return {FG_PARAM_TYPE_INT64_T};
    case RI_DOUBLE: return {FG_PARAM_TYPE_DOUBLE};
    case RI_STRING: return {FG_PARAM_TYPE_CHAR_PTR_PTR};
    case RI_UINT_FIELD: return array(FG_PARAM_TYPE_UINT32_T, record->value.u32Field.elementCount);
    case RI_INT_FIELD: return array(FG_PARAM_TYPE_INT32_T, record->value.i32Field.elementCount);
    case RI_DOUBLE_FIELD: return array(FG_PARAM_TYPE_DOUBLE, record->value.dblField.elementCount);
    default: return {FG_PARAM_TYPE_INT32_T};
    }
}

// Every element of an array parameter, read in one run and printed on one
// line.
int getArray(PluginSession& session, const char* name, int id, int port, const ValueType& type) {
    // Both buffers are owned here and `run` points into one of them. Doubles use `doubles`. Signed
    // and unsigned 32-bit elements share `words` and are told apart only when printed.
    std::vector<uint32_t> words;
    std::vector<double> doubles;
    FieldParameterAccess run{};
    run.vtype = type.element;
    run.count = type.count;
    if (type.element == FG_PARAM_TYPE_DOUBLE) {
        doubles.resize(type.count);
        run.p_double = doubles.data();
    } else {
        words.resize(type.count);
        run.p_uint32_t = words.data();
    }
    // type.type is the struct-field type, so the plug-in fills the buffer that `run` describes.
    if (int code = session.exports().Fg_getParameterWithType(session.handle(), id, &run, unsigned(port), type.type);
        code != 0) {
        std::fprintf(stderr, "appletctl: reading %s failed (error %d)\n", name, code);
        return 1;
    }
    // With a count of 0 only the newline is printed.
    for (uint32_t i = 0; i < type.count; ++i) {
        const char* separator = i == 0 ? "" : " ";
        if (type.element == FG_PARAM_TYPE_DOUBLE)
            std::printf("%s%.17g", separator, doubles[i]);
        else if (type.element == FG_PARAM_TYPE_INT32_T)
            std::printf("%s%d", separator, int32_t(words[i]));
        else
            std::printf("%s%u", separator, words[i]);
    }
    std::printf("\n");
    return 0;
}

// The id of a parameter name, or -1 with a message.
int idOfName(PluginSession& session, const char* name) {
    // A positive result is the id. Zero or a negative result is printed as the error code and
    // returned as -1.
    const int id = session.exports().Fg_getParameterIdByName(session.handle(), name);
    if (id <= 0) std::fprintf(stderr, "appletctl: unknown parameter '%s' (error %d)\n", name, id);
    return id > 0 ? id : -1;
}

// get <name> [port]: the parameter's value on a DMA port.
int getParameter(PluginSession& session, int argc, char** argv) {
    // argv[0] is the name, so any port word starts at argv + 1. For example, "get FG_WIDTH 1"
    // gives portArgument(1, {"1"}), which is 1. With no name at all the port is -1 and usage is
    // printed.
    const int port = argc >= 1 ? portArgument(argc - 1, argv + 1) : -1;
    if (port < 0) {
        std::fprintf(stderr, "appletctl: get <name> [port]\n");
        return 2;
    }
    const int id = idOfName(session, argv[0]);
    if (id < 0) return 1;
    const auto& x = session.exports();
    const ValueType valueType = typeOf(session, id, port);
    // Arrays are read and printed whole by getArray; scalars continue below.
    if (valueType.type == FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) return getArray(session, argv[0], id, port, valueType);
    const FgParamTypes type = valueType.type;
    // Eight zeroed bytes, aligned for the widest scalar. For a string the plug-in stores a char*
    // here.
    alignas(8) unsigned char value[8] = {};
    if (int code = x.Fg_getParameterWithType(session.handle(), id, value, unsigned(port), type); code != 0) {
        std::fprintf(stderr, "appletctl: reading %s failed (error %d)\n", argv[0], code);
        return 1;
    }
    // The value is copied out with memcpy in its own type, so the byte buffer is never read
    // through a mismatched pointer.
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    double f64;
    char* text;
    switch (type) {
    case FG_PARAM_TYPE_UINT32_T:
        std::memcpy(&u32, value, 4);
        std::printf("%u\n", u32);
        break;
    case FG_PARAM_TYPE_UINT64_T:
        std::memcpy(&u64, value, 8);
        std::printf("%llu\n", (unsigned long long)u64);
        break;
    case FG_PARAM_TYPE_INT64_T:
        std::memcpy(&i64, value, 8);
        std::printf("%lld\n", (long long)i64);
        break;
    case FG_PARAM_TYPE_DOUBLE:
        std::memcpy(&f64, value, 8);
        std::printf("%.17g\n", f64);
        break;
    case FG_PARAM_TYPE_CHAR_PTR_PTR:
        // The string comes from the plug-in, and after printing it goes back through the plug-in's
        // own release call.
        std::memcpy(&text, value, sizeof text);
        std::printf("%s\n", text);
        x.Fg_freeParameterStringWithType(session.handle(), id, text, unsigned(port), FG_PARAM_TYPE_CHAR_PTR_PTR);
        break;
    default:
        std::memcpy(&i32, value, 4);
        std::printf("%d\n", i32);
        break;
    }
    return 0;
}

// set <name> <value> [port]: writes the value in the parameter's own type.
int setParameter(PluginSession& session, int argc, char** argv) {
    // The name and value come before the port, so "set FG_WIDTH 1024" writes on port 0.
    const int port = argc >= 2 ? portArgument(argc - 2, argv + 2) : -1;
    if (port < 0) {
        std::fprintf(stderr, "appletctl: set <name> <value> [port]\n");
        return 2;
    }
    const int id = idOfName(session, argv[0]);
    if (id < 0) return 1;
    const char* text = argv[1];
    // The type is taken from the port's description tree, so one text is parsed differently per
    // parameter.
    const FgParamTypes type = typeOf(session, id, port).type;
    if (type == FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) {
        std::fprintf(stderr, "appletctl: %s is an array, which set does not write\n", argv[0]);
        return 2;
    }
    alignas(8) unsigned char value[8] = {};
    const void* pointer = value;
    char* end = nullptr;
    switch (type) {
    case FG_PARAM_TYPE_UINT32_T: {
        // Base 0 accepts a 0x prefix and leading-zero octal. The unsigned long result is cut to 32
        // bits.
        const uint32_t v = uint32_t(std::strtoul(text, &end, 0));
        std::memcpy(value, &v, sizeof v);
        break;
    }
    case FG_PARAM_TYPE_UINT64_T: {
        const uint64_t v = std::strtoull(text, &end, 0);
        std::memcpy(value, &v, sizeof v);
        break;
    }
    case FG_PARAM_TYPE_INT64_T: {
        const int64_t v = std::strtoll(text, &end, 0);
        std::memcpy(value, &v, sizeof v);
        break;
    }
    case FG_PARAM_TYPE_DOUBLE: {
        const double v = std::strtod(text, &end);
        std::memcpy(value, &v, sizeof v);
        break;
    }
    case FG_PARAM_TYPE_CHAR_PTR_PTR:
        // A string is passed as the text itself, not through the value buffer. Setting `end` to
        // its terminator lets any non-empty text pass the check below.
        pointer = text;
        end = const_cast<char*>(text) + std::strlen(text);
        break;
    default: {
        const int32_t v = int32_t(std::strtol(text, &end, 0));
        std::memcpy(value, &v, sizeof v);
        break;
    }
    }
    // The whole word must be consumed. For example, "12abc", or an empty word where end equals
    // text, gives 2 before anything is written.
    if (end == text || *end != '\0') {
        std::fprintf(stderr, "appletctl: '%s' is not a value of %s\n", text, argv[0]);
        return 2;
    }
    // Strings are read as CHAR_PTR_PTR but written as CHAR_PTR.
    const FgParamTypes passed = type == FG_PARAM_TYPE_CHAR_PTR_PTR ? FG_PARAM_TYPE_CHAR_PTR : type;
    if (int code = session.exports().Fg_setParameterWithType(session.handle(), id, pointer, unsigned(port), passed);
        code != 0) {
        std::fprintf(stderr, "appletctl: writing %s failed (error %d)\n", argv[0], code);
        return 1;
    }
    return 0;
}

// Saves the applet's configuration, or loads one into it; with a second
// file name, a load is followed by a save, which shows what was applied.
int saveConfiguration(PluginSession& session, int argc, char** argv) {
    // Exactly one file name is accepted.
    if (argc != 1) {
        std::fprintf(stderr, "appletctl: save <file.mcf>\n");
        return 2;
    }
    if (int code = session.exports().Fg_saveConfig(session.handle(), argv[0]); code != 0) {
        std::fprintf(stderr, "appletctl: cannot save %s (error %d)\n", argv[0], code);
        return 1;
    }
    return 0;
}

int loadConfiguration(PluginSession& session, int argc, char** argv) {
    if (argc != 1 && argc != 2) {
        std::fprintf(stderr, "appletctl: load <file.mcf> [saved.mcf]\n");
        return 2;
    }
    // On failure the library's last error number is shown as well.
    if (int code = session.exports().Fg_loadConfig(session.handle(), argv[0]); code != 0) {
        std::fprintf(stderr, "appletctl: cannot load %s (error %d, last error %d)\n", argv[0], code,
                     session.exports().Fg_getLastErrorNumber(session.handle()));
        return 1;
    }
    // The second name becomes save's only argument, so "load a.mcf b.mcf" loads a.mcf, then writes
    // the result to b.mcf.
    return argc == 2 ? saveConfiguration(session, 1, argv + 1) : 0;
}

// roi <width> <height> <x offset> <y offset> [port]: the region of interest,
// written in this order; stops at the first refusal.
int setRegionOfInterest(PluginSession& session, int argc, char** argv) {
    // Each value is written by setParameter in the order width, height, x, y. A failure returns
    // that call's code, leaving the earlier writes in place.
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "appletctl: roi <width> <height> <x offset> <y offset> [port]\n");
        return 2;
    }
    const char* names[] = {"FG_WIDTH", "FG_HEIGHT", "FG_XOFFSET", "FG_YOFFSET"};
    char* port = argc == 5 ? argv[4] : nullptr;
    for (int i = 0; i < 4; ++i) {
        // The arguments form a "set" line: name, value, and the port only when one was given. The
        // count is 3 with a port and 2 without.
        char* arguments[] = {const_cast<char*>(names[i]), argv[i], port};
        if (int code = setParameter(session, port != nullptr ? 3 : 2, arguments); code != 0) return code;
    }
    return 0;
}

// Each remaining entry is a value access, labelled set for Fg_setParameterWithType and get for any
// other entry. An access with a non-zero result shows that error.
void printAccesses(const std::vector<kelo::sim::host::AccessRecord>& accesses) {
    for (const auto& access : accesses) {
        // Id lookups and string releases move no value.
        if (access.entry == "Fg_getParameterIdByName" || access.entry == "Fg_freeParameterStringWithType") continue;
        const char* kind = access.entry == "Fg_setParameterWithType" ? "set" : "get";
        std::printf("%s %s dma %u type %d = %s", kind, access.name.c_str(), access.dmaIndex, access.type,
                    access.value.c_str());
        if (access.result != 0) std::printf("  (error %d)", access.result);
        std::printf("\n");
    }
}

// The applet object is started before any command runs: `start` itself does
// nothing, and its design accesses (-v) are those of start-up.
int started(PluginSession&, int, char**) { return 0; }

// The order here is both the order of the usage listing and the lookup order; findCommand takes
// the first name that matches.
constexpr Command kCommands[] = {
    {"info", "identity of the applet and its parameter count", showInfo},
    {"start", "starts the applet object only (with -v: the design accesses of start-up)", started},
    {"xml", "[port]: the GenApi XML description of a DMA port", showXml},
    {"tree", "[port]: the parameter description tree of a DMA port", showTree},
    {"save", "<file.mcf>: saves the configuration", saveConfiguration},
    {"load", "<file.mcf> [saved.mcf]: loads a configuration, then saves the result", loadConfiguration},
    {"get", "<name> [port]: a parameter's value on a DMA port (an array: all its elements)", getParameter},
    {"set", "<name> <value> [port]: writes a parameter on a DMA port", setParameter},
    {"roi", "<width> <height> <x> <y> [port]: sets the region of interest of a DMA port", setRegionOfInterest},
    {"timing", "[port] [file.svg]: the trigger outputs the design's values imply, drawn to a file", drawTiming},
    {"tour", "[folder] [rate]: a guided session on one applet object, its files in the folder", runTour},
};

// A linear search by exact name; unknown names, including "-", give null.
const Command* findCommand(std::string_view name) {
    for (const auto& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

// Deliverable names are listed from the profile table, commands from kCommands.
void usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: appletctl [-v] <deliverable> [command | -]\n\n"
                 "  -v  list the design accesses each command made, after its output\n"
                 "  -   read commands from standard input, one per line, and run them on one\n"
                 "      applet object\n\ndeliverables:");
    for (const auto& profile : kelo::applet::kProfiles)
        std::fprintf(out, " %s", profile.name);
    std::fprintf(out, "\n\ncommands:\n");
    for (const auto& command : kCommands)
        std::fprintf(out, "  %-8s %s\n", command.name, command.help);
}

// One started applet object and the commands run on it.
class Host {
public:
    // The session must already be started. The constructor keeps the start-up log in the shared
    // facts, for `start`, then clears the log so the first command sees only its own accesses.
    Host(PluginSession& session, bool verbose) : session(session), verbose(verbose) {
        hostFacts().startup = kelo::sim::host::accessLog();
        kelo::sim::host::clearAccessLog();
    }

    // Runs a command with its arguments; with -v its design accesses follow
    // its output. Each command's accesses are its own.
    int run(const Command& command, int argc, char** argv) {
        const int result = command.run(session, argc, argv);
        // stderr is flushed before the access list, so a command's messages appear ahead of it.
        std::fflush(stderr);
        // `start` shows the saved start-up log, since the started handler makes no accesses
        // itself.
        if (verbose) printAccesses(command.run == started ? hostFacts().startup : kelo::sim::host::accessLog());
        std::fflush(stdout);
        // Clearing after every command keeps each command's log separate, both in a session and on
        // a single run.
        kelo::sim::host::clearAccessLog();
        return result;
    }

    // Commands from `in`, one per line, words separated by blanks; empty
    // lines and lines starting with '#' are skipped. A failing command does
    // not end the session: the result is that of the last failure, or 0.
    int runLines(std::istream& in) {
        int result = 0;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> words = split(line);
            // split never yields an empty word, so words[0][0] exists.
            if (words.empty() || words[0][0] == '#') continue;
            const Command* command = findCommand(words[0]);
            if (command == nullptr) {
                std::fprintf(stderr, "appletctl: unknown command '%s'\n", words[0].c_str());
                // An unknown command counts as a failure with code 2, but the session goes on.
                result = 2;
                continue;
            }
            // Built like argv with a trailing null. The pointers refer to `words`, which outlives
            // the run call.
            std::vector<char*> arguments;
            for (size_t i = 1; i < words.size(); ++i)
                arguments.push_back(words[i].data());
            arguments.push_back(nullptr);
            // The count excludes the command word. For example, "get FG_WIDTH 1" gives 2.
            if (int code = run(*command, int(words.size() - 1), arguments.data()); code != 0) result = code;
        }
        return result;
    }

private:
    // Blanks are space, tab and CR, so CRLF input works. For example, "get  FG_WIDTH\t1\r" gives
    // get, FG_WIDTH and 1.
    static std::vector<std::string> split(const std::string& line) {
        std::vector<std::string> words;
        size_t at = 0;
        while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos) {
            // For the last word find_first_of returns npos, which is clipped to the line's end.
            const size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
            words.push_back(line.substr(at, end - at));
            at = end;
        }
        return words;
    }

    PluginSession& session;
    const bool verbose;
};

HostFacts& hostFacts() {
    // A function-local static, created on first use and shared by main and Host.
    static HostFacts facts;
    return facts;
}

}  // namespace appletctl

int main(int argc, char** argv) {
    using namespace appletctl;
    // -v or --verbose is recognised only as the first argument. Shifting argv lets the rest parse
    // the same way either way.
    const bool verbose = argc > 1 && (std::strcmp(argv[1], "-v") == 0 || std::strcmp(argv[1], "--verbose") == 0);
    if (verbose) {
        --argc;
        ++argv;
    }
    // With no deliverable, usage goes to stderr and the exit code is 2. An explicit -h or --help
    // prints it to stdout and returns 0.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        usage(argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const std::string_view deliverable = argv[1];
    // The deliverable is checked against the profiles before any library is loaded.
    hostFacts().deliverable = kelo::applet::findProfile(deliverable);
    if (hostFacts().deliverable == nullptr) {
        std::fprintf(stderr, "appletctl: unknown deliverable '%s'\n\n", argv[1]);
        usage(stderr);
        return 2;
    }
    // The default command is info. "-" selects session mode and is not in the table, so a null
    // command is accepted only in that case.
    const std::string_view commandName = argc > 2 ? argv[2] : "info";
    const bool fromInput = commandName == "-";
    const Command* command = findCommand(commandName);
    if (command == nullptr && !fromInput) {
        std::fprintf(stderr, "appletctl: unknown command '%s'\n\n", std::string(commandName).c_str());
        usage(stderr);
        return 2;
    }

    const std::string lib = buildLibraryDirectory();
    std::string error;
    auto session = PluginSession::open(lib + "/libhostlib5.so", lib + "/lib" + std::string(deliverable) + ".so", error);
    if (session == nullptr) {
        std::fprintf(stderr, "appletctl: %s\n", error.c_str());
        return 1;
    }
    // The stand-ins treat the board as opaque; any address will do.
    static int board;
    // Start-up counts as failed on a non-zero code, or when the session does not report itself
    // started.
    if (int code = session->start(reinterpret_cast<QORdevice*>(&board)); code != 0 || !session->started()) {
        std::fprintf(stderr, "appletctl: %s failed to start (error %d)\n", std::string(deliverable).c_str(), code);
        return 1;
    }
    // Host is built only after start-up, so its constructor captures the start-up accesses.
    Host host(*session, verbose);
    if (fromInput) return host.runLines(std::cin);
    // The command's own arguments follow its name.
    const int first = argc > 2 ? 3 : 2;
    return host.run(*command, argc - first, argv + first);
}
