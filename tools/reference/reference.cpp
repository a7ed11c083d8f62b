// kelo_reference: writes the parameter reference of the ten deliverables
// (one Markdown page each and an index) from what each built plug-in
// publishes to a host.
//
//   kelo_reference <directory>           write the pages into the directory
//   kelo_reference --check <directory>   write nothing; exit 1 when a page
//                                        differs from what would be written
//
// Each plug-in is loaded next to the host stand-in from the build's lib/ and
// started as a host starts it. The pages are read from what a client sees:
// the description tree of every DMA port (names, ids, types, published
// ranges, steps, units and access words, in tree order), the description
// text the FG_PARAM_DESCR query answers, the value a typed read answers
// right after start-up, and the keys a configuration saved right after
// start-up holds. The reference therefore follows the catalogue rows however
// the applet's sources are arranged, and a row that changes without its page
// fails the check.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "PluginSession.h"

namespace {

namespace fs = std::filesystem;

// The query id whose read answers a parameter's description text.
constexpr int kParameterDescriptionId = 24114;
constexpr unsigned kMaxPorts = 8;

// What one DMA port publishes of a parameter, each field as the page shows it.
struct PortFacts {
    std::string type, range, unit, value, access, saved, description;
    std::string label;
    std::string group;     // path of the enclosing groups
    int valuesTable = -1;  // index of the enumeration's value table, or -1
};

struct Parameter {
    std::string name;
    int id = 0;
    std::map<unsigned, PortFacts> ports;
};

// An enumeration's entries as value, symbolic name and label; identical
// tables are shown once per page.
struct ValuesTable {
    std::vector<std::tuple<int, std::string, std::string>> entries;
    std::vector<std::string> users;  // parameters publishing it, in page order
    bool operator==(const ValuesTable& other) const { return entries == other.entries; }
};

struct Deliverable {
    std::string name;
    unsigned ports = 0;
    std::vector<Parameter> parameters;  // tree order of the first port, then the rest
    std::vector<ValuesTable> tables;
};

// Texts of the description are Latin-1 (the micro sign of "µs").
std::string utf8(const char* latin1) {
    std::string out;
    for (const unsigned char c : std::string_view(latin1 != nullptr ? latin1 : "")) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A text in a table cell: the characters Markdown would read as table or
// markup escaped, line breaks as spaces.
std::string cell(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n' || c == '\r') {
            out += ' ';
            continue;
        }
        if (std::strchr("\\|*`<>", c) != nullptr) out += '\\';
        out += c;
    }
    return out;
}

std::string code(std::string_view text) { return "`" + std::string(text) + "`"; }

// Shortest text that reads back as the same double; without an exponent
// unless the value is tiny.
std::string number(double value) {
    char buffer[512];
    const bool tiny = value != 0 && value > -1e-4 && value < 1e-4;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      tiny ? std::chars_format::scientific : std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

template <typename T>
std::string number(T value) {
    return std::to_string(value);
}

template <typename T>
std::string range(T min, T max, T step) {
    std::string text = number(min) + " … " + number(max);
    if (step != T{}) text += ", step " + number(step);
    return text;
}

// A run of array elements: "all v" when they agree, else the first few and
// the last.
template <typename T>
std::string elements(const std::vector<T>& values) {
    if (values.empty()) return "—";
    if (std::all_of(values.begin(), values.end(), [&](T v) { return v == values[0]; }))
        return "all " + number(values[0]);
    std::string text;
    for (size_t i = 0; i < std::min<size_t>(3, values.size()); ++i)
        text += number(values[i]) + ", ";
    return text + "… " + number(values.back());
}

std::string accessText(int32_t access) {
    const bool readable = (access & 1) != 0;
    const bool writable = (access & 2) != 0;
    return readable && writable ? "RW" : readable ? "RO" : writable ? "WO" : "—";
}

std::string typeText(const RegisterInfo& r) {
    switch (r.type) {
    case RI_UINT: return "uint32";
    case RI_INT: return "int32";
    case RI_UINT64: return "uint64";
    case RI_INT64: return "int64";
    case RI_DOUBLE: return "double";
    case RI_ENUM: return "enumeration";
    case RI_STRING: return "text";
    case RI_UINT_FIELD: return "uint32[" + std::to_string(r.value.u32Field.elementCount) + "]";
    case RI_INT_FIELD: return "int32[" + std::to_string(r.value.i32Field.elementCount) + "]";
    case RI_DOUBLE_FIELD: return "double[" + std::to_string(r.value.dblField.elementCount) + "]";
    default: return "type " + std::to_string(r.type);
    }
}

class Reader {
public:
    explicit Reader(PluginSession& session) : session(session), x(session.exports()) {}

    Deliverable read(const std::string& name, const fs::path& scratch) {
        Deliverable d;
        d.name = name;
        const std::map<unsigned, std::set<std::string>> saved = savedKeys(scratch / "reference.mcf");
        for (unsigned port = 0; port < kMaxPorts; ++port) {
            const RegisterInfo* head = x.Fg_getParameterInfo(session.handle(), port);
            if (head == nullptr) break;
            d.ports = port + 1;
            for (const RegisterInfo* group = head; group != nullptr; group = group->next)
                walk(d, *group, "", port, saved);
        }
        // Parameters the applet names but does not describe.
        const int count = x.Fg_getNrOfParameter(session.handle());
        for (int i = 0; i < count; ++i) {
            const char* parameterName = x.Fg_getParameterName(session.handle(), i);
            if (parameterName == nullptr || find(d, parameterName) != nullptr) continue;
            Parameter& p = d.parameters.emplace_back();
            p.name = parameterName;
            p.id = x.Fg_getParameterId(session.handle(), i);
            for (unsigned port = 0; port < d.ports; ++port) {
                PortFacts& f = p.ports[port];
                f.type = f.range = f.unit = f.value = f.access = "—";
                f.saved = savedText(saved, port, p.name);
                f.description = description(p.name, port);
            }
        }
        return d;
    }

private:
    static Parameter* find(Deliverable& d, const std::string& name) {
        for (Parameter& p : d.parameters)
            if (p.name == name) return &p;
        return nullptr;
    }

    static std::string savedText(const std::map<unsigned, std::set<std::string>>& saved, unsigned port,
                                 const std::string& name) {
        const auto keys = saved.find(port);
        return keys != saved.end() && keys->second.count(name) != 0 ? "yes" : "no";
    }

    // The keys of every port section of a configuration saved now, by port.
    std::map<unsigned, std::set<std::string>> savedKeys(const fs::path& file) {
        std::map<unsigned, std::set<std::string>> keys;
        if (int code = x.Fg_saveConfig(session.handle(), file.c_str()); code != 0)
            throw std::runtime_error("saving a configuration failed (error " + std::to_string(code) + ")");
        std::ifstream in(file);
        int section = -1;  // the header section, then port 0, 1, ...
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with("[")) {
                ++section;
                continue;
            }
            const size_t equals = line.find('=');
            if (section >= 1 && equals != std::string::npos) keys[unsigned(section - 1)].insert(line.substr(0, equals));
        }
        fs::remove(file);
        return keys;
    }

    std::string description(const std::string& name, unsigned port) {
        std::vector<char> buffer(std::max(name.size() + 1, sizeof(char*)), '\0');
        std::memcpy(buffer.data(), name.c_str(), name.size() + 1);
        if (x.Fg_getParameterWithType(session.handle(), kParameterDescriptionId, buffer.data(), port,
                                      FG_PARAM_TYPE_CHAR_PTR_PTR) != 0)
            return "—";
        char* text = nullptr;
        std::memcpy(&text, buffer.data(), sizeof text);
        std::string answer = utf8(text);
        x.Fg_freeParameterStringWithType(session.handle(), kParameterDescriptionId, text, port,
                                         FG_PARAM_TYPE_CHAR_PTR_PTR);
        return answer == "-" || answer.empty() ? "—" : answer;
    }

    template <typename T>
    bool get(int id, unsigned port, T& value, FgParamTypes type) {
        return x.Fg_getParameterWithType(session.handle(), id, &value, port, type) == 0;
    }

    template <typename T>
    std::string scalar(int id, unsigned port, FgParamTypes type) {
        T value{};
        return get(id, port, value, type) ? number(value) : "—";
    }

    template <typename T>
    std::string array(int id, unsigned port, FgParamTypes element, int32_t count) {
        std::vector<T> values(size_t(std::max(count, 0)));
        FieldParameterAccess run{};
        run.vtype = element;
        run.count = uint32_t(values.size());
        run.p = values.data();
        return get(id, port, run, FG_PARAM_TYPE_STRUCT_FIELDPARAMACCESS) ? elements(values) : "—";
    }

    std::string text(int id, unsigned port) {
        char* value = nullptr;
        if (!get(id, port, value, FG_PARAM_TYPE_CHAR_PTR_PTR) || value == nullptr) return "—";
        std::string answer = "\"" + utf8(value) + "\"";
        x.Fg_freeParameterStringWithType(session.handle(), id, value, port, FG_PARAM_TYPE_CHAR_PTR_PTR);
        return answer;
    }

    // The value a read answers now; only for parameters a client can both
    // read and write, the others have no start-up value of their own.
    std::string value(const RegisterInfo& r, unsigned port, const ValuesTable* table) {
        if (accessText(r.access) != "RW") return "—";
        const auto& v = r.value;
        switch (r.type) {
        case RI_UINT: return scalar<uint32_t>(r.id, port, FG_PARAM_TYPE_UINT32_T);
        case RI_INT: return scalar<int32_t>(r.id, port, FG_PARAM_TYPE_INT32_T);
        case RI_UINT64: return scalar<uint64_t>(r.id, port, FG_PARAM_TYPE_UINT64_T);
        case RI_INT64: return scalar<int64_t>(r.id, port, FG_PARAM_TYPE_INT64_T);
        case RI_DOUBLE: return scalar<double>(r.id, port, FG_PARAM_TYPE_DOUBLE);
        case RI_STRING: return text(r.id, port);
        case RI_UINT_FIELD: return array<uint32_t>(r.id, port, FG_PARAM_TYPE_UINT32_T, v.u32Field.elementCount);
        case RI_INT_FIELD: return array<int32_t>(r.id, port, FG_PARAM_TYPE_INT32_T, v.i32Field.elementCount);
        case RI_DOUBLE_FIELD: return array<double>(r.id, port, FG_PARAM_TYPE_DOUBLE, v.dblField.elementCount);
        case RI_ENUM: {
            int32_t value = 0;
            if (!get(r.id, port, value, FG_PARAM_TYPE_INT32_T)) return "—";
            for (const auto& [entry, symbol, label] : table->entries)
                if (entry == value) return std::to_string(value) + " (" + code(symbol) + ")";
            return std::to_string(value);
        }
        default: return "—";
        }
    }

    static std::string rangeText(const RegisterInfo& r) {
        const auto& v = r.value;
        switch (r.type) {
        case RI_UINT: return range(v.u32.min, v.u32.max, v.u32.inc);
        case RI_INT: return range(v.i32.min, v.i32.max, v.i32.inc);
        case RI_UINT64: return range(v.u64.min, v.u64.max, v.u64.inc);
        case RI_INT64: return range(v.i64.min, v.i64.max, v.i64.inc);
        case RI_DOUBLE: return range(v.dbl.min, v.dbl.max, v.dbl.inc);
        case RI_UINT_FIELD: return range(v.u32Field.min, v.u32Field.max, 0u);
        case RI_INT_FIELD: return range(v.i32Field.min, v.i32Field.max, 0);
        case RI_DOUBLE_FIELD: return range(v.dblField.min, v.dblField.max, 0.0);
        case RI_STRING:
            return v.string.defaultText != nullptr && *v.string.defaultText != '\0'
                       ? "published text " + code(utf8(v.string.defaultText))
                       : "—";
        default: return "—";
        }
    }

    static ValuesTable valuesOf(const RegisterInfo& r) {
        ValuesTable table;
        const auto& e = r.value.enumeration;
        for (int32_t i = 0; e.entryValues != nullptr && i < e.entryCount; ++i)
            table.entries.emplace_back(e.entryValues[i], e.entryNames != nullptr ? utf8(e.entryNames[i]) : "",
                                       e.entryLabels != nullptr ? utf8(e.entryLabels[i]) : "");
        return table;
    }

    void walk(Deliverable& d, const RegisterInfo& r, const std::string& path, unsigned port,
              const std::map<unsigned, std::set<std::string>>& saved) {
        if (r.type == RI_GROUP) {
            const std::string inner = path.empty() ? utf8(r.label) : path + " / " + utf8(r.label);
            const auto& g = r.value.group;
            for (int32_t i = 0; g.children != nullptr && i < g.childCount; ++i)
                if (g.children[i] != nullptr) walk(d, *g.children[i], inner, port, saved);
            return;
        }
        if (r.name == nullptr) return;
        Parameter* p = find(d, r.name);
        if (p == nullptr) {
            p = &d.parameters.emplace_back();
            p->name = r.name;
            p->id = r.id;
        }
        PortFacts& f = p->ports[port];
        f.label = utf8(r.label);
        f.group = path;
        f.type = typeText(r);
        f.unit = r.unit != nullptr && *r.unit != '\0' ? utf8(r.unit) : "—";
        f.access = accessText(r.access);
        f.saved = savedText(saved, port, p->name);
        f.description = description(p->name, port);
        if (r.type == RI_ENUM) {
            ValuesTable table = valuesOf(r);
            auto known = std::find(d.tables.begin(), d.tables.end(), table);
            if (known == d.tables.end()) known = d.tables.insert(known, table);
            if (std::find(known->users.begin(), known->users.end(), p->name) == known->users.end())
                known->users.push_back(p->name);
            f.valuesTable = int(known - d.tables.begin());
            const std::string number = std::to_string(f.valuesTable + 1);
            f.range = std::to_string(table.entries.size()) + (table.entries.size() == 1 ? " value" : " values") +
                      ", [table " + number + "](#values-" + number + ")";
            f.value = value(r, port, &*known);
        } else {
            f.range = rangeText(r);
            f.value = value(r, port, nullptr);
        }
    }

    PluginSession& session;
    const PluginExports& x;
};

// A field of every port: one text when the ports agree, else one per port.
std::string perPort(const Parameter& p, std::string PortFacts::*field, bool escape = true) {
    std::set<std::string> distinct;
    for (const auto& [port, facts] : p.ports)
        distinct.insert(facts.*field);
    const auto shown = [&](const std::string& text) { return escape ? cell(text) : text; };
    if (distinct.size() == 1) return shown(*distinct.begin());
    std::string text;
    for (const auto& [port, facts] : p.ports)
        text += (text.empty() ? "" : "; ") + ("port " + std::to_string(port) + ": ") + shown(facts.*field);
    return text;
}

const char* kGeneratedNote =
    "<!-- Generated by tools/reference (kelo_reference) from the built plug-ins; do not edit. -->\n";

std::string page(const Deliverable& d) {
    std::ostringstream out;
    out << kGeneratedNote << "\n# " << d.name << "\n\n";
    out << "Parameters of `lib" << d.name << ".so`, " << d.ports << (d.ports == 1 ? " DMA port" : " DMA ports") << ", "
        << d.parameters.size() << " parameters, as a host sees them right after start-up: the description tree, "
        << "in its order and groups, the description text, the value a read answers and whether a configuration "
           "file saves the key. "
        << "Where the ports differ, a cell gives each port's value. "
        << "The access of some parameters changes with the modes set later. See the [index](README.md) for the other "
           "deliverables.\n";
    std::string group = "\n";  // never a group's path
    for (const Parameter& p : d.parameters) {
        const PortFacts& first = p.ports.begin()->second;
        const std::string here = first.type == "—" ? "Not in the description tree" : first.group;
        if (here != group) {
            group = here;
            out << "\n## " << cell(group.empty() ? "(top level)" : group) << "\n\n";
            out << "| Name | Label | Id | Type | Range | Unit | Default | Access | Saved | Description |\n";
            out << "|---|---|---|---|---|---|---|---|---|---|\n";
        }
        out << "| " << code(p.name) << " | " << perPort(p, &PortFacts::label) << " | " << p.id << " | "
            << perPort(p, &PortFacts::type) << " | " << perPort(p, &PortFacts::range, false) << " | "
            << perPort(p, &PortFacts::unit) << " | " << perPort(p, &PortFacts::value, false) << " | "
            << perPort(p, &PortFacts::access) << " | " << perPort(p, &PortFacts::saved) << " | "
            << perPort(p, &PortFacts::description) << " |\n";
    }
    if (!d.tables.empty()) out << "\n## Enumeration values\n";
    for (size_t i = 0; i < d.tables.size(); ++i) {
        const ValuesTable& t = d.tables[i];
        out << "\n<a id=\"values-" << i + 1 << "\"></a>\n### Table " << i + 1 << "\n\nUsed by";
        for (size_t u = 0; u < t.users.size(); ++u)
            out << (u == 0 ? " " : ", ") << code(t.users[u]);
        out << ".\n\n| Value | Name | Label |\n|---|---|---|\n";
        for (const auto& [value, symbol, label] : t.entries)
            out << "| " << value << " | " << (symbol.empty() ? "—" : code(symbol)) << " | " << cell(label) << " |\n";
    }
    return out.str();
}

std::string index(const std::vector<Deliverable>& all) {
    std::ostringstream out;
    out << kGeneratedNote << "\n# Parameter reference\n\n"
        << "One page per deliverable lists every parameter its plug-in publishes: name, id, type, published range "
           "and step, unit, the value after start-up, access, whether a configuration file saves it, and its "
           "description text. The pages are read from the built plug-ins (`tools/reference`); the test "
           "`parameter_reference_up_to_date` fails when they no longer match. To write them again after a change:\n\n"
        << "```sh\nbuild/native/bin/kelo_reference docs/reference\n```\n\n"
        << "| Deliverable | DMA ports | Parameters |\n|---|---|---|\n";
    for (const Deliverable& d : all)
        out << "| [" << d.name << "](" << d.name << ".md) | " << d.ports << " | " << d.parameters.size() << " |\n";

    out << "\n## Which deliverable has which parameter\n\n| Name | Id |";
    for (const Deliverable& d : all)
        out << " [" << d.name << "](" << d.name << ".md) |";
    out << "\n|---|---|";
    for (size_t i = 0; i < all.size(); ++i)
        out << ":-:|";
    out << "\n";
    // By id; names that share an id (one per scan kind) in the order the
    // pages first show them, so the index reads the same on every run.
    std::vector<std::pair<std::string, int>> names;
    for (const Deliverable& d : all)
        for (const Parameter& p : d.parameters)
            if (std::find(names.begin(), names.end(), std::pair{p.name, p.id}) == names.end())
                names.emplace_back(p.name, p.id);
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [name, id] : names) {
        out << "| " << code(name) << " | " << id << " |";
        for (const Deliverable& d : all) {
            const bool has = std::any_of(d.parameters.begin(), d.parameters.end(),
                                         [&](const Parameter& p) { return p.name == name; });
            out << (has ? " ✓ |" : "  |");
        }
        out << "\n";
    }
    return out.str();
}

void split(const char* list, std::vector<std::string>& out) {
    std::string item;
    for (const char* c = list;; ++c) {
        if (*c == ',' || *c == '\0') {
            if (!item.empty()) out.push_back(item);
            item.clear();
            if (*c == '\0') break;
        } else {
            item += *c;
        }
    }
}

int usage() {
    std::fprintf(stderr, "usage: kelo_reference [--check] <directory>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != 2 + (check ? 1 : 0) || argv[argc - 1][0] == '-') return usage();
    const fs::path directory = argv[argc - 1];

    // The pages describe the plug-ins as shipped: no direct-access groups,
    // the embedded design images.
    for (const char* variable : {"KELO_ENABLE_DRA", "KELO_ENABLE_DQORA", "__KELO_FORCE_EXTERNAL_HAP"})
        unsetenv(variable);
    std::vector<std::string> names;
    split(KELO_REFERENCE_DELIVERABLES, names);

    std::string scratchTemplate = (fs::temp_directory_path() / "kelo_reference.XXXXXX").string();
    if (mkdtemp(scratchTemplate.data()) == nullptr) {
        std::perror("kelo_reference: scratch folder");
        return 1;
    }
    const fs::path scratch = scratchTemplate;

    std::vector<Deliverable> all;
    const std::string lib = buildLibraryDirectory();
    for (const std::string& name : names) {
        std::string error;
        auto session = PluginSession::open(lib + "/libhostlib5.so", lib + "/lib" + name + ".so", error);
        static int board;  // the stand-ins treat the board as opaque
        if (session == nullptr || session->start(reinterpret_cast<QORdevice*>(&board)) != 0 || !session->started()) {
            std::fprintf(stderr, "kelo_reference: %s does not start%s%s\n", name.c_str(), error.empty() ? "" : ": ",
                         error.c_str());
            fs::remove_all(scratch);
            return 1;
        }
        try {
            all.push_back(Reader(*session).read(name, scratch));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "kelo_reference: %s: %s\n", name.c_str(), e.what());
            fs::remove_all(scratch);
            return 1;
        }
    }
    fs::remove_all(scratch);

    std::map<std::string, std::string> pages;
    pages["README.md"] = index(all);
    for (const Deliverable& d : all)
        pages[d.name + ".md"] = page(d);

    if (!check) {
        fs::create_directories(directory);
        for (const auto& [file, content] : pages)
            std::ofstream(directory / file, std::ios::binary) << content;
        return 0;
    }
    int differing = 0;
    for (const auto& [file, content] : pages) {
        std::ifstream in(directory / file, std::ios::binary);
        const std::string committed{std::istreambuf_iterator<char>(in), {}};
        if (!in.is_open() || committed != content) {
            std::fprintf(stderr, "kelo_reference: %s is not what the plug-ins publish\n", (directory / file).c_str());
            ++differing;
        }
    }
    if (fs::is_directory(directory))
        for (const auto& entry : fs::directory_iterator(directory))
            if (pages.count(entry.path().filename().string()) == 0) {
                std::fprintf(stderr, "kelo_reference: %s is not generated\n", entry.path().c_str());
                ++differing;
            }
    if (differing != 0)
        std::fprintf(stderr, "kelo_reference: write the reference again with: kelo_reference %s\n", directory.c_str());
    return differing == 0 ? 0 : 1;
}
