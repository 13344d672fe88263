// make-docs: the reference pages of docs/, written from the comments of the public headers.
//
//   make-docs SOURCE_DIR OUT_DIR    writes the pages and the cheat sheet into OUT_DIR
//   make-docs --check SOURCE_DIR [--installed HEADER_LIST]
//                                   exit status 1 when SOURCE_DIR/docs differs from what the
//                                   headers say, a public declaration has no comment, a name a
//                                   header declares is missing from its page, or a header of
//                                   HEADER_LIST (the installed ones, one a line) is on no page
//   make-docs --exports SOURCE_DIR FILE [HEADER...]
//                                   writes the shared libraries' version script: the names of
//                                   the public headers and of the HEADERs exported, the rest
//                                   local
//
// A header reads as: its first comment block (the page's introduction), then groups. A group is
// a comment block with the declarations right below it; a comment block followed by a blank line
// stands on its own. Bodies of inline functions, private members and `*detail` namespaces are
// left out: the page shows what a caller may use.
#include <algorithm>
#include <cctype>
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
      "platform/interrupts.h", "platform/bios.h", "platform/timer.h", "platform/vga.h",
      "platform/keyboard.h", "platform/files.h", "platform/memory.h", "platform/process.h",
      "platform/speaker.h", "platform/fm.h", "platform/fm_synth.h", "platform/requires_cxx20.h"}},
    {"hosts.md",
     "hosts: the window, the headless runner and the real-time loop they share",
     {"hosts/virtual/runner.h", "hosts/shared/script.h", "hosts/sdl/sdl_host.h",
      "hosts/sdl/window_icon.h", "hosts/sdl/window_state.h", "hosts/sdl/audio_ring.h",
      "hosts/shared/realtime_host.h", "hosts/shared/realtime_clock.h",
      "hosts/shared/screen_picture.h"}},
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

Header parse(const std::vector<std::string>& lines, std::vector<std::string>& problems,
             const std::string& name) {
  Header h;
  std::size_t i = 0;
  // A namespace inside the header's own is shown with what it holds (pc::keys); the header's
  // own namespace and internal ones are not.
  bool in_own_namespace = false;
  auto nested_namespace = [&](const std::string& t) {
    return in_own_namespace && starts_with(t, "namespace ") && t.back() == '{' &&
           t.find("detail") == std::string::npos;
  };
  auto skippable = [&](const std::string& t) {
    return starts_with(t, "#pragma") || starts_with(t, "#include") || starts_with(t, "#if") ||
           starts_with(t, "#error") || starts_with(t, "#endif") ||
           (starts_with(t, "namespace") && t.back() == '{' && !nested_namespace(t)) ||
           starts_with(t, "}  // namespace") ||
           ((starts_with(t, "class ") || starts_with(t, "struct ") || starts_with(t, "union ")) &&
            t.back() == ';' &&
            t.find(' ', t.find(' ') + 1) == std::string::npos);  // declared ahead
  };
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
      if (opens_namespace && t.find("detail") == std::string::npos) in_own_namespace = true;
      // The closings of nested namespaces stay with their groups: this is the own one's.
      if (starts_with(t, "}  // namespace")) in_own_namespace = false;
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
    // Declarations, until a blank line or a comment at the outer level.
    Group g{pending, {}};
    pending.clear();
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
    if (g.comment.empty()) {
      bool every_line_says = true;
      for (const std::string& c : g.code) every_line_says &= c.find("//") != std::string::npos;
      if (!every_line_says) problems.push_back(name + ": no comment for: " + trim(g.code[0]));
    }
    h.groups.push_back(std::move(g));
  }
  if (!pending.empty()) h.groups.push_back({pending, {}});
  if (h.intro.empty()) problems.push_back(name + ": no introduction");
  return h;
}

// ---- The names a header declares ----
//
// A small reader of C++ declarations, apart from the page's renderer, so that the check finds a
// name the pages dropped. It follows namespaces, classes (their public and private sections),
// enums and brace-initialised constants; the bodies of functions are skipped.

struct Decl {
  enum class Kind { call, type, value };
  Kind kind;
  std::string scope;      // "pc::keys", "pc::Machine": the enclosing namespaces and classes
  std::string name;       // unqualified
  std::string signature;  // a call's declaration on one line, its name qualified as below
  std::string qualifier;  // the namespaces and classes inside the header's own: "keys::"
  std::string nested;     // the innermost namespace inside the header's own, if any
};

bool is_identifier(const std::string& t) {
  return !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
}

// The tokens of a header: no preprocessor lines, comments or attributes; a quoted text is one.
std::vector<std::string> tokens_of(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    if (starts_with(trim(line), "#")) continue;
    for (std::size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
      } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
        break;
      } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
        std::size_t j = i;
        while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) ||
                                   line[j] == '_' || line[j] == '\''))
          ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
      } else if (c == '"' || c == '\'') {
        std::size_t j = i + 1;
        while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
        out.push_back(line.substr(i, j + 1 - i));
        i = j + 1;
      } else if (c == '[' && i + 1 < line.size() && line[i + 1] == '[') {
        const auto end = line.find("]]", i);
        i = end == std::string::npos ? line.size() : end + 2;
      } else if (c == ':' && i + 1 < line.size() && line[i + 1] == ':') {
        out.push_back("::");
        i += 2;
      } else {
        out.push_back(std::string(1, c));
        ++i;
      }
    }
  }
  return out;
}

// Tokens joined as they are written.
std::string joined(const std::vector<std::string>& t, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) {
    const std::string prev = i > from ? t[i - 1] : "";
    const std::string& cur = t[i];
    const bool tight_after = prev == "(" || prev == "[" || prev == "::" || prev == "<" ||
                             prev == "~" || prev == "!" || prev.empty();
    const bool tight_before = cur == ")" || cur == "]" || cur == "," || cur == ";" || cur == "::" ||
                              cur == "(" || cur == ">" || cur == "<" || cur == "[" || cur == "&" ||
                              cur == "*";
    if (!tight_after && !tight_before) s += ' ';
    s += cur;
  }
  return s;
}

std::vector<Decl> declarations(const std::vector<std::string>& lines) {
  struct Scope {
    enum Kind { space, record, enumeration, other } kind;
    std::string name;   // of a namespace, class or enum
    bool visible;       // its names are the caller's
    bool shown_parent;  // the parent's visibility, for public: and private: in a class
    bool continues;     // an initialiser inside a statement, which goes on after it
  };
  std::vector<Scope> scopes = {{Scope::space, "", true, true, false}};
  std::vector<Decl> out;
  std::vector<std::string> st;  // the statement so far
  auto scope_name = [&] {
    std::string s;
    for (const Scope& sc : scopes)
      if (!sc.name.empty()) s += (s.empty() ? "" : "::") + sc.name;
    return s;
  };
  // Inside the header's own namespace (the first one opened).
  auto qualifier = [&] {
    std::string q;
    for (std::size_t i = 2; i < scopes.size(); ++i)
      if (!scopes[i].name.empty()) q += scopes[i].name + "::";
    return q;
  };
  auto nested = [&] {
    std::string n;
    for (std::size_t i = 2; i < scopes.size(); ++i)
      if (scopes[i].kind == Scope::space) n = scopes[i].name;
    return n;
  };
  auto add = [&](Decl::Kind kind, const std::string& name, std::string signature = "") {
    if (is_identifier(name))
      out.push_back({kind, scope_name(), name, std::move(signature), qualifier(), nested()});
  };
  auto paren_depth = [](const std::vector<std::string>& t) {
    int d = 0;
    for (const std::string& s : t) d += s == "(" ? 1 : s == ")" ? -1 : 0;
    return d;
  };
  // The first "(" outside template arguments and before an "=": a call's, or none.
  auto call_paren = [](const std::vector<std::string>& t) -> std::size_t {
    int angle = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == "=") return std::string::npos;
      if (t[i] == "<") ++angle;
      if (t[i] == ">") --angle;
      if (t[i] == "(" && angle == 0) return i;
    }
    return std::string::npos;
  };
  auto record_call = [&](const std::vector<std::string>& t, std::size_t paren) {
    if (paren == 0 || !is_identifier(t[paren - 1])) return;
    if (std::find(t.begin(), t.end(), "operator") != t.end()) return;
    if (paren >= 2 && t[paren - 2] == "~") return;
    std::size_t end = paren;
    for (int d = 0; end < t.size(); ++end) {
      d += t[end] == "(" ? 1 : t[end] == ")" ? -1 : 0;
      if (d == 0) break;
    }
    ++end;
    while (end < t.size() && (t[end] == "const" || t[end] == "override" || t[end] == "noexcept"))
      ++end;
    if (end + 1 < t.size() && t[end] == "=" && t[end + 1] == "delete") return;
    std::size_t from = 0;
    while (from < paren && (t[from] == "inline" || t[from] == "virtual" || t[from] == "explicit"))
      ++from;
    add(Decl::Kind::call, t[paren - 1],
        joined(t, from, paren - 1) + (paren - 1 > from ? " " : "") + qualifier() +
            joined(t, paren - 1, end));
  };
  auto finish = [&] {
    const std::vector<std::string> t = st;
    st.clear();
    if (t.empty() || !scopes.back().visible) return;
    const std::string& first = t[0];
    if (std::find(t.begin(), t.end(), "operator") != t.end()) return;
    if (first == "friend" || first == "static_assert" || first == "template" ||
        (first == "using" && t.size() > 1 && t[1] == "namespace"))
      return;
    if (first == "using" && t.size() > 1) return add(Decl::Kind::type, t[1]);
    if ((first == "class" || first == "struct" || first == "union") && t.size() <= 2) return;
    if (const std::size_t p = call_paren(t); p != std::string::npos) return record_call(t, p);
    // Values, one a declarator: the name before its initialiser or its bounds.
    std::size_t piece = 0;
    int depth = 0;
    for (std::size_t i = 0; i <= t.size(); ++i) {
      if (i < t.size()) {
        if (t[i] == "(" || t[i] == "<" || t[i] == "[") ++depth;
        if (t[i] == ")" || t[i] == ">" || t[i] == "]") --depth;
      }
      if (i == t.size() || (depth == 0 && t[i] == ",")) {
        std::string name;
        for (std::size_t j = piece; j < i && t[j] != "=" && t[j] != "{}" && t[j] != "["; ++j)
          if (is_identifier(t[j])) name = t[j];
        add(Decl::Kind::value, name);
        piece = i + 1;
      }
    }
  };
  for (const std::string& tok : tokens_of(lines)) {
    Scope& top = scopes.back();
    if (top.kind == Scope::other) {
      if (tok == "{") scopes.push_back({Scope::other, "", false, false, true});
      if (tok == "}") {
        const bool continues = top.continues;
        scopes.pop_back();
        if (!continues) st.clear();
      }
      continue;
    }
    if (top.kind == Scope::enumeration) {
      if (tok == "}") {
        scopes.pop_back();
        st.clear();
      } else if (tok == ",") {
        st.clear();
      } else {
        if (st.empty() && top.visible) add(Decl::Kind::value, tok);
        st.push_back(tok);
      }
      continue;
    }
    if (tok == ":" && st.size() == 1 && top.kind == Scope::record &&
        (st[0] == "public" || st[0] == "private" || st[0] == "protected")) {
      top.visible = top.shown_parent && st[0] == "public";
      st.clear();
      continue;
    }
    if (tok == ";") {
      finish();
      continue;
    }
    if (tok == "}") {
      if (scopes.size() > 1) scopes.pop_back();
      st.clear();
      continue;
    }
    if (tok != "{") {
      st.push_back(tok);
      continue;
    }
    // What the brace opens.
    const bool visible = top.visible;
    const std::string first = st.empty() ? "" : st[0];
    if (first == "namespace") {
      std::string name;
      for (std::size_t i = 1; i < st.size(); ++i) name += st[i];
      scopes.push_back({Scope::space, name, visible && name.find("detail") == std::string::npos,
                        visible, false});
      st.clear();
    } else if (first == "enum") {
      const std::size_t n = st.size() > 1 && (st[1] == "class" || st[1] == "struct") ? 2 : 1;
      const std::string name = n < st.size() ? st[n] : "";
      if (visible) add(Decl::Kind::type, name);
      scopes.push_back({Scope::enumeration, name, visible, visible, false});
      st.clear();
    } else if ((first == "struct" || first == "class" || first == "union") && st.size() > 1 &&
               call_paren(st) == std::string::npos &&
               std::find(st.begin(), st.end(), "=") == st.end()) {
      if (visible) add(Decl::Kind::type, st[1]);
      scopes.push_back({Scope::record, st[1], visible && first != "class", visible, false});
      st.clear();
    } else if (paren_depth(st) > 0 || call_paren(st) == std::string::npos) {
      // An initialiser: of an argument (a default) or of a value.
      scopes.push_back({Scope::other, "", false, false, true});
      st.push_back("{}");
    } else {
      // A function's body.
      if (visible) record_call(st, call_paren(st));
      scopes.push_back({Scope::other, "", false, false, false});
    }
  }
  return out;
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

std::vector<std::string> read_lines(const fs::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The namespace the header declares its names in: the outermost of its first declaration.
std::string own_namespace(const std::vector<std::string>& lines) {
  const std::vector<Decl> decls = declarations(lines);
  return decls.empty() ? "" : decls[0].scope.substr(0, decls[0].scope.find("::"));
}

std::string render(const Page& page, const fs::path& source, std::vector<std::string>& problems) {
  std::ostringstream out;
  out << "# " << page.title << "\n\n";
  out << "Written by `make docs` from the comments of the headers; edit those, not this page.\n";
  for (const char* name : page.headers) {
    if (!fs::exists(source / name)) {
      problems.push_back(std::string(name) + ": cannot be read");
      continue;
    }
    const std::vector<std::string> lines = read_lines(source / name);
    const Header h = parse(lines, problems, name);
    out << "\n## `" << name << "`\n\n";
    put_text(out, h.intro);
    const std::string space = own_namespace(lines);
    if (!space.empty()) out << "\nIn namespace `" << space << "`.\n";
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

bool has_word(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const auto part_of_name = [&](std::size_t i) {
      return i < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_');
    };
    if ((at == 0 || !part_of_name(at - 1)) && !part_of_name(at + word.size())) return true;
  }
  return false;
}

// Every name a header declares for its callers is on its page, a nested namespace's with it.
void check_names(const Page& page, const std::string& text, const fs::path& source,
                 std::vector<std::string>& problems) {
  for (const char* name : page.headers) {
    for (const Decl& d : declarations(read_lines(source / name))) {
      if (!has_word(text, d.name))
        problems.push_back(std::string(name) + ": " + d.scope + "::" + d.name + " is not on " +
                           page.file);
      const std::string missing_namespace =
          std::string(name) + ": namespace " + d.nested + " is not on " + page.file;
      if (!d.nested.empty() && text.find("namespace " + d.nested + " {") == std::string::npos &&
          std::find(problems.begin(), problems.end(), missing_namespace) == problems.end())
        problems.push_back(missing_namespace);
    }
  }
}

// One line a call, grouped as the pages are; the types and constants of a header after them.
std::string cheat_sheet(const fs::path& source) {
  std::ostringstream out;
  out << "# Cheat sheet\n\n";
  out << "Every public call on one line, grouped as the modules are; each module's page says what\n"
         "they do. Written by `make docs` from the public headers.\n";
  for (const Page& p : kPages) {
    out << "\n## [" << p.title << "](" << p.file << ")\n";
    for (const char* name : p.headers) {
      const std::vector<std::string> lines = read_lines(source / name);
      const std::string space = own_namespace(lines);
      std::vector<std::string> calls, names;
      for (const Decl& d : declarations(lines)) {
        if (d.kind == Decl::Kind::call) {
          if (std::find(calls.begin(), calls.end(), d.signature) == calls.end())
            calls.push_back(d.signature);
        } else if (d.kind == Decl::Kind::type || d.qualifier.empty() ||
                   d.qualifier == d.nested + "::") {
          names.push_back(d.qualifier + d.name);
        }
      }
      out << "\n`" << name << "`" << (space.empty() ? "" : " (namespace `" + space + "`)")
          << "\n\n";
      for (const std::string& c : calls) out << "- `" << c << "`\n";
      if (!names.empty()) {
        out << "- types and constants:";
        for (std::size_t i = 0; i < names.size(); ++i)
          out << (i == 0 ? " `" : ", `") << names[i] << "`";
        out << "\n";
      }
    }
  }
  return out.str();
}

// The linker's version script of the shared libraries: the names of the public headers
// exported, everything else local. Calls match with their arguments (the one character after
// the name is the opening parenthesis), a class with its members, vtable and type information.
std::string export_map(const fs::path& source, std::vector<std::string> headers) {
  std::ostringstream out;
  out << "/* Written by make-docs --exports from the public headers. */\nTESSERA_1 {\n  global:\n"
      << "    extern \"C++\" {\n";
  std::vector<std::string> seen;
  auto put = [&](const std::string& line) {
    if (std::find(seen.begin(), seen.end(), line) != seen.end()) return;
    seen.push_back(line);
    out << "      " << line << ";\n";
  };
  for (const Page& p : kPages) headers.insert(headers.end(), p.headers.begin(), p.headers.end());
  for (const std::string& name : headers) {
    for (const Decl& d : declarations(read_lines(source / name))) {
      const std::string full = d.scope + "::" + d.name;
      if (d.kind == Decl::Kind::type) {
        put(full + "::*");
        for (const char* what : {"vtable for ", "typeinfo for ", "typeinfo name for "})
          put("\"" + std::string(what) + full + "\"");
      } else if (d.kind == Decl::Kind::call) {
        put(full + "?*");
      } else {
        put(full);
      }
    }
  }
  out << "    };\n  local: *;\n};\n";
  return out.str();
}

std::string index_page() {
  std::ostringstream out;
  out << "# The library's reference\n\n";
  out << "One page a module, written by `make docs` from the comments of its header (the headers\n"
         "are the source of truth). Calls, arguments, units, ranges, statuses and what each call\n"
         "does with bad input are said there. The [cheat sheet](cheatsheet.md) lists every call\n"
         "on one line. How the parts fit together, the layers, the machine and its devices, the\n"
         "hosts and the data: [architecture](architecture.md).\n\n";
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
  if (argc >= 4 && std::string(argv[1]) == "--exports") {
    std::ofstream(argv[3], std::ios::binary) << export_map(argv[2], {argv + 4, argv + argc});
    return 0;
  }
  const bool check = argc >= 3 && std::string(argv[1]) == "--check";
  const bool installed_list = check && argc == 5 && std::string(argv[3]) == "--installed";
  if (argc != 3 && !installed_list) {
    std::fprintf(stderr,
                 "usage: make-docs SOURCE_DIR OUT_DIR\n"
                 "       make-docs --check SOURCE_DIR [--installed HEADER_LIST]\n");
    return 2;
  }
  const fs::path source = check ? argv[2] : argv[1];
  const fs::path out = check ? source / "docs" : fs::path(argv[2]);
  std::vector<std::string> problems;
  std::vector<std::pair<std::string, std::string>> pages = {{"README.md", index_page()}};
  for (const Page& p : kPages) {
    pages.emplace_back(p.file, render(p, source, problems));
    check_names(p, pages.back().second, source, problems);
  }
  pages.emplace_back("cheatsheet.md", cheat_sheet(source));
  // The headers the package installs (one a line, as under the source tree): each on a page.
  if (installed_list) {
    for (const std::string& header : read_lines(argv[4])) {
      bool on_a_page = false;
      for (const Page& p : kPages)
        for (const char* h : p.headers) on_a_page |= header == h;
      if (!header.empty() && !on_a_page)
        problems.push_back(header + ": installed, but on no page of the reference");
    }
  }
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
