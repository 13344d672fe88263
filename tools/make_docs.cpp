// make-docs: the reference pages of docs/, written from the comments of the public headers.
//
//   make-docs SOURCE_DIR OUT_DIR    writes the pages into OUT_DIR
//   make-docs --check SOURCE_DIR    exit status 1 when SOURCE_DIR/docs differs from what the
//                                   headers say, or a public declaration has no comment
//
// A header reads as: its first comment block (the page's introduction), then groups. A group is
// a comment block with the declarations right below it; a comment block followed by a blank line
// stands on its own. Bodies of inline functions, private members and `*detail` namespaces are
// left out: the page shows what a caller may use.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Page {
  const char* file;   // under docs/
  const char* title;  // the page's heading
  std::vector<const char*> headers;
};

const std::vector<Page> kPages = {
    {"common.md", "common: video mode, keyboard, waits, clip window", {"lib/common.h"}},
    {"page.md", "page: screen pages", {"lib/page.h"}},
    {"image.md", "image: image blocks, sprites, image and icon files", {"lib/image.h"}},
    {"graph.md", "graph: drawing, pictures, windows, scrolling", {"lib/graph.h", "lib/coder.h"}},
    {"palette.md", "palette: colours, fades, cycling, palette files", {"lib/palette.h"}},
    {"hangul.md",
     "hangul: fonts, Korean text, message box, line input",
     {"lib/hangul.h", "lib/johab.h"}},
    {"util.md", "util: dialogs, menus, noise, helpers", {"lib/util.h"}},
    {"fli.md", "fli: FLI animations", {"lib/fli.h"}},
    {"midi.md", "midi: FM driver, timer service, music player", {"lib/midi.h"}},
    {"platform.md",
     "platform: the emulated PC",
     {"platform/machine.h", "platform/machine_time.h", "platform/host.h", "platform/ports.h",
      "platform/interrupts.h", "platform/bios.h", "platform/vga.h", "platform/keyboard.h",
      "platform/files.h", "platform/memory.h", "platform/process.h", "platform/speaker.h",
      "platform/fm_synth.h"}},
};

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool starts_with(const std::string& s, const char* p) {
  return s.rfind(p, 0) == 0;
}

bool is_comment(const std::string& t) {
  return starts_with(t, "//");
}

// The text of a comment line, without its slashes and the one space after them.
std::string comment_text(const std::string& t) {
  std::string s = t.substr(2);
  if (!s.empty() && s[0] == ' ') s.erase(0, 1);
  return s;
}

int brace_balance(const std::string& line) {
  int n = 0;
  bool quoted = false;
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == quote)
        quoted = false;
    } else if (c == '"' || c == '\'') {
      quoted = true, quote = c;
    } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
      break;
    } else if (c == '{') {
      ++n;
    } else if (c == '}') {
      --n;
    }
  }
  return n;
}

// A line that opens a function's body: its braces are not shown.
bool opens_body(const std::string& t) {
  if (t.empty() || t.back() != '{') return false;
  return t.find('(') != std::string::npos && !starts_with(t, "struct") &&
         !starts_with(t, "class") && !starts_with(t, "enum");
}

struct Group {
  std::vector<std::string> comment;  // text lines
  std::vector<std::string> code;     // declaration lines
};

struct Header {
  std::vector<std::string> intro;
  std::vector<Group> groups;
};

// Markdown reads a leading underscore as emphasis: names like _palette keep theirs as text.
std::string markdown_text(const std::string& s) {
  std::string out;
  bool code = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '`') code = !code;
    if (!code && (c == '_' || c == '*') && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '(')) {
      out += '\\';
    }
    out += c;
  }
  return out;
}

// Lines that neither comment nor declare: the pragma, includes, namespaces opened and closed,
// classes declared ahead.
bool skippable(const std::string& t) {
  return starts_with(t, "#pragma") || starts_with(t, "#include") ||
         (starts_with(t, "namespace") && t.back() == '{') || starts_with(t, "}  // namespace") ||
         ((starts_with(t, "class ") || starts_with(t, "struct ")) && t.back() == ';' &&
          t.find(' ', t.find(' ') + 1) == std::string::npos);  // declared ahead
}

// The declarations of a group from line i, until a blank line or a comment at the outer level;
// returns the line after them.
std::size_t read_declarations(const std::vector<std::string>& lines, std::size_t i, Group& g) {
  int depth = 0;
  bool hidden = false;  // in a private section
  int body_depth = -1;  // inside an inline function's body opened at this depth
  while (i < lines.size()) {
    const std::string& line = lines[i];
    const std::string lt = trim(line);
    if (depth == 0 && (lt.empty() || is_comment(lt) || skippable(lt))) break;
    const int before = depth;
    depth += brace_balance(line);
    ++i;
    if (body_depth >= 0) {
      if (depth <= body_depth) body_depth = -1;
      continue;
    }
    // Private and protected members are not the caller's: left out up to the class's end.
    if (lt == "private:" || lt == "protected:") {
      hidden = true;
      continue;
    }
    if (lt == "public:") hidden = false;
    if (hidden) {
      if (depth == 0) {
        hidden = false;
        g.code.push_back(line);
      }
      continue;
    }
    if (opens_body(lt) && depth > before) {
      std::string signature = line.substr(0, line.find_last_of('{'));
      while (!signature.empty() && signature.back() == ' ') signature.pop_back();
      g.code.push_back(signature + ";");
      body_depth = before;
      continue;
    }
    g.code.push_back(line);
  }
  return i;
}

// A group without a comment block passes when every one of its lines has a comment of its own.
void check_comment(const Group& g, std::vector<std::string>& problems, const std::string& name) {
  if (!g.comment.empty()) return;
  bool every_line_says = true;
  for (const std::string& c : g.code) every_line_says &= c.find("//") != std::string::npos;
  if (!every_line_says) problems.push_back(name + ": no comment for: " + trim(g.code[0]));
}

Header parse(const std::vector<std::string>& lines, std::vector<std::string>& problems,
             const std::string& name) {
  Header h;
  std::size_t i = 0;
  // The introduction: the first comment block.
  while (i < lines.size() && !is_comment(trim(lines[i]))) ++i;
  while (i < lines.size() && is_comment(trim(lines[i])))
    h.intro.push_back(comment_text(trim(lines[i++])));
  std::vector<std::string> pending;
  while (i < lines.size()) {
    const std::string t = trim(lines[i]);
    if (t.empty() || skippable(t)) {
      // A comment right above a namespace speaks of what the namespace holds.
      const bool opens_namespace = starts_with(t, "namespace");
      if (!pending.empty() && !opens_namespace) h.groups.push_back({pending, {}});
      if (!opens_namespace) pending.clear();
      // An internal namespace: left out whole.
      if (starts_with(t, "namespace") && t.find("detail") != std::string::npos) {
        pending.clear();
        int depth = 0;
        do depth += brace_balance(lines[i++]);
        while (i < lines.size() && depth > 0);
        continue;
      }
      ++i;
      continue;
    }
    if (is_comment(t)) {
      pending.push_back(comment_text(t));
      ++i;
      continue;
    }
    Group g{pending, {}};
    pending.clear();
    i = read_declarations(lines, i, g);
    check_comment(g, problems, name);
    h.groups.push_back(std::move(g));
  }
  if (!pending.empty()) h.groups.push_back({pending, {}});
  if (h.intro.empty()) problems.push_back(name + ": no introduction");
  return h;
}

void put_text(std::ostringstream& out, const std::vector<std::string>& text) {
  bool example = false;
  for (const std::string& line : text) {
    // Lines of dashes divide a header; "---- Name ----" names its part.
    if (!line.empty() && line.find_first_not_of('-') == std::string::npos) continue;
    if (starts_with(line, "---- ")) {
      const auto end = line.find(" -", 5);
      out << "### " << line.substr(5, end == std::string::npos ? end : end - 5) << "\n\n";
      continue;
    }
    // Lines indented in the header are an example or a layout: kept as they are.
    const bool indented = starts_with(line, "  ");
    if (indented != example && !line.empty()) out << "\n";
    if (!line.empty()) example = indented;
    out << (example ? "    " + line : markdown_text(line)) << "\n";
  }
}

std::string render(const Page& page, const fs::path& source, std::vector<std::string>& problems) {
  std::ostringstream out;
  out << "# " << page.title << "\n\n";
  out << "Written by `make docs` from the comments of the headers; edit those, not this page.\n";
  for (const char* name : page.headers) {
    std::ifstream in(source / name);
    if (!in) {
      problems.push_back(std::string(name) + ": cannot be read");
      continue;
    }
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    const Header h = parse(lines, problems, name);
    out << "\n## `" << name << "`\n\n";
    put_text(out, h.intro);
    for (const Group& g : h.groups) {
      out << "\n";
      if (!g.code.empty()) {
        out << "```cpp\n";
        for (const std::string& c : g.code) out << c << "\n";
        out << "```\n";
        if (!g.comment.empty()) out << "\n";
      }
      put_text(out, g.comment);
    }
  }
  return out.str();
}

std::string index_page() {
  std::ostringstream out;
  out << "# The library's reference\n\n";
  out << "One page a module, written by `make docs` from the comments of its header (the headers\n"
         "are the source of truth). Calls, arguments, units, ranges, statuses and what each call\n"
         "does with bad input are said there.\n\n";
  for (const Page& p : kPages) out << "- [" << p.title << "](" << p.file << ")\n";
  return out.str();
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-docs SOURCE_DIR OUT_DIR | make-docs --check SOURCE_DIR\n");
    return 2;
  }
  const fs::path source = check ? argv[2] : argv[1];
  const fs::path out = check ? source / "docs" : fs::path(argv[2]);
  std::vector<std::string> problems;
  std::vector<std::pair<std::string, std::string>> pages = {{"README.md", index_page()}};
  for (const Page& p : kPages) pages.emplace_back(p.file, render(p, source, problems));
  int status = 0;
  for (const std::string& p : problems) {
    std::fprintf(stderr, "make-docs: %s\n", p.c_str());
    status = 1;
  }
  if (check) {
    for (const auto& [file, text] : pages) {
      if (read_file(out / file) != text) {
        std::fprintf(stderr, "make-docs: docs/%s is not what the headers say: run make docs\n",
                     file.c_str());
        status = 1;
      }
    }
    return status;
  }
  fs::create_directories(out);
  for (const auto& [file, text] : pages) std::ofstream(out / file, std::ios::binary) << text;
  return status;
}
