// Makes a C or C++ source written for the DOS compilers of the time compilable
// here, unchanged on disk: tools/dos-cc runs it on each source and compiles
// what it writes.
//
//   dos_source --language c|c++ --output FOLDER [--include FOLDER]... SOURCE
//
// It writes SOURCE, and every header it includes from its own folder or the
// include folders, under FOLDER (at their absolute paths) and prints the path
// of SOURCE's copy. In the copies:
//   - CR LF line ends are LF, and a Ctrl-Z ends the file, as DOS's editors wrote it;
//   - include names are found whatever their case, with \ as /, and name the copies;
//   - inline assembly in Microsoft's form (_asm, __asm) and Borland's (asm) is
//     clang's __asm block; a block that loads segment registers or addresses
//     memory through registers stops the build with a message naming its line;
//   - main is dos_program_main (in C by its symbol alone, in C++ by
//     tools/dos-cc in the object, or for a void main by a macro from its line
//     on), and dos_program_start calls it with the command line, whatever its
//     parameters, and gives 0 for a void main.
// #line directives keep the compiler's messages on the original files and lines.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A problem in a source, said as compilers say theirs.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool is_identifier_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool is_identifier_part(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A file as DOS wrote it: CR LF line ends, perhaps a Ctrl-Z at the end.
std::string read_dos_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot read it");
  std::string raw((std::istreambuf_iterator<char>(in)), {});
  if (size_t end = raw.find('\x1A'); end != std::string::npos) raw.resize(end);
  std::string text;
  text.reserve(raw.size());
  for (size_t index = 0; index < raw.size(); ++index) {
    if (raw[index] == '\r' && index + 1 < raw.size() && raw[index + 1] == '\n') continue;
    text += raw[index];
  }
  if (!text.empty() && text.back() != '\n') text += '\n';
  return text;
}

// A folder's entry of the name, in any case; the exact name first.
std::optional<fs::path> find_entry(const fs::path& folder, const std::string& name) {
  if (name == "." || name == "..") return folder / name;
  std::error_code error;
  if (fs::exists(folder / name, error)) return folder / name;
  std::string wanted = lower_case(name);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (lower_case(entry.path().filename().string()) == wanted) return entry.path();
  }
  return std::nullopt;
}

// An include name found from a folder, component by component in any case.
std::optional<fs::path> find_include(const fs::path& folder, const std::string& name) {
  fs::path found = folder;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string component = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!component.empty()) {
      std::optional<fs::path> entry = find_entry(found, component);
      if (!entry) return std::nullopt;
      found = *entry;
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::error_code error;
  if (!fs::is_regular_file(found, error)) return std::nullopt;
  return found;
}

std::string quoted_path(const std::string& path) {
  std::string text = "\"";
  for (char c : path) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

std::string line_directive(size_t line, const std::string& file) {
  return "#line " + std::to_string(line) + " " + quoted_path(file) + "\n";
}

// One instruction of an inline assembly statement and the line it is on.
struct Instruction {
  size_t line;
  std::string text;
};

// The words of an instruction, lower-case: its mnemonic and operands' names.
std::vector<std::string> words_of(const std::string& instruction) {
  std::vector<std::string> words;
  std::string word;
  for (char c : instruction) {
    if (is_identifier_part(c)) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

const std::set<std::string> segment_registers = {"cs", "ds", "es", "fs", "gs", "ss"};
const std::set<std::string> general_registers = {
    "al", "ah", "ax",  "eax", "rax", "bl",  "bh",  "bx", "ebx", "rbx", "cl", "ch",  "cx",  "ecx", "rcx", "dl",
    "dh", "dx", "edx", "rdx", "si",  "esi", "rsi", "di", "edi", "rdi", "bp", "ebp", "rbp", "sp",  "esp", "rsp"};
const std::set<std::string> segment_loads = {"lds", "les", "lfs", "lgs", "lss"};
const std::set<std::string> string_instructions = {
    "movs", "movsb", "movsw", "movsd", "stos", "stosb", "stosw", "stosd", "lods",  "lodsb", "lodsw", "lodsd",
    "scas", "scasb", "scasw", "scasd", "cmps", "cmpsb", "cmpsw", "cmpsd", "ins",   "insb",  "insw",  "insd",
    "outs", "outsb", "outsw", "outsd", "rep",  "repe",  "repz",  "repne", "repnz", "xlat",  "xlatb"};
// Instructions that count in all of RCX here, which a 16-bit program set only in part.
const std::set<std::string> counting_instructions = {"loop", "loope", "loopz", "loopne", "loopnz", "jcxz", "jecxz"};

// Why the instruction cannot run on this processor or be taken here, or nothing.
std::optional<std::string> refusal(const std::string& instruction) {
  const std::string what_runs =
      "; inline assembly here may move and count in the 16-bit registers and use INT, IN, OUT, CLI, STI and HLT";
  std::vector<std::string> words = words_of(instruction);
  if (words.empty()) return std::nullopt;
  for (const std::string& word : words) {
    if (segment_registers.count(word)) {
      return "loads or uses a segment register, which a program cannot do on this processor" + what_runs;
    }
  }
  if (instruction.find('@') != std::string::npos) {
    return "names something with @ (Borland's local labels such as @1, or @data), which inline assembly here "
           "cannot take yet; a label here is a plain name, as in again:";
  }
  if (segment_loads.count(words[0])) {
    return "loads a segment register, which a program cannot do on this processor" + what_runs;
  }
  if (string_instructions.count(words[0])) {
    return "addresses memory through ES:DI or DS:SI, which a program cannot do on this processor" + what_runs;
  }
  size_t open = instruction.find('[');
  if (open != std::string::npos) {
    size_t close = instruction.find(']', open);
    for (const std::string& word :
         words_of(instruction.substr(open, close == std::string::npos ? std::string::npos : close - open))) {
      if (general_registers.count(word)) {
        return "addresses memory through a register, whose 16-bit offset names no memory here" + what_runs;
      }
    }
  }
  return std::nullopt;
}

// One source's text read as far as this needs: preprocessor lines, comments,
// literals, identifiers and the punctuation that shapes declarations.
class SourcePreparer {
 public:
  SourcePreparer(std::string text, std::string shown_name, fs::path folder,
                 const std::vector<fs::path>& include_folders, std::map<fs::path, fs::path>& prepared,
                 const fs::path& output, bool find_main, bool cplusplus)
      : text_(std::move(text)),
        shown_name_(std::move(shown_name)),
        folder_(std::move(folder)),
        include_folders_(include_folders),
        prepared_(prepared),
        output_(output),
        find_main_(find_main),
        cplusplus_(cplusplus) {}

  std::string prepare();

 private:
  struct Token {
    std::string text;
    size_t position;
    size_t line;
  };
  struct Edit {
    size_t position;
    size_t length;
    std::string replacement;
  };

  [[noreturn]] void fail(size_t line, const std::string& message) const {
    throw SourceError(shown_name_ + ":" + std::to_string(line) + ": error: " + message);
  }

  char at(size_t index) const { return index < text_.size() ? text_[index] : '\0'; }
  void advance() {
    if (text_[position_] == '\n') ++line_;
    ++position_;
  }
  void skip_spaces_on_line() {
    while (position_ < text_.size() && (text_[position_] == ' ' || text_[position_] == '\t')) advance();
  }
  void skip_block_comment() {
    size_t start = position_;
    position_ += 2;
    while (position_ < text_.size() && !(at(position_) == '*' && at(position_ + 1) == '/')) advance();
    position_ = std::min(position_ + 2, text_.size());
    block_comments_.push_back({start, position_});
  }
  void skip_rest_of_line() {
    while (position_ < text_.size() && text_[position_] != '\n') advance();
  }
  // True when a comment began here and is now behind.
  bool skip_comment() {
    if (at(position_) == '/' && at(position_ + 1) == '*') {
      skip_block_comment();
      return true;
    }
    if (at(position_) == '/' && at(position_ + 1) == '/') {
      skip_rest_of_line();
      return true;
    }
    return false;
  }
  // Where the next character that is neither space nor comment is, from index on.
  size_t significant_after(size_t index) const {
    while (index < text_.size()) {
      if (std::isspace(static_cast<unsigned char>(text_[index]))) {
        ++index;
      } else if (at(index) == '/' && at(index + 1) == '*') {
        size_t end = text_.find("*/", index + 2);
        index = end == std::string::npos ? text_.size() : end + 2;
      } else if (at(index) == '/' && at(index + 1) == '/') {
        index = text_.find('\n', index);
        if (index == std::string::npos) index = text_.size();
      } else {
        break;
      }
    }
    return index;
  }
  void skip_literal(char quote) {
    advance();
    while (position_ < text_.size() && text_[position_] != quote && text_[position_] != '\n') {
      if (text_[position_] == '\\') advance();
      advance();
    }
    if (position_ < text_.size() && text_[position_] == quote) advance();
  }

  void directive();
  void check_macro_assembly(const std::string& body, size_t line) const;
  void include_directive(size_t name_start, size_t name_end, char opener);
  std::optional<fs::path> resolve(const std::string& name, bool quoted) const;
  void inline_assembly(const Token& keyword, bool borland);
  void find_main_definition();
  void rename_main();
  std::string start_adapter(bool void_main) const;

  std::string text_;
  std::string shown_name_;
  fs::path folder_;
  const std::vector<fs::path>& include_folders_;
  std::map<fs::path, fs::path>& prepared_;
  const fs::path& output_;
  bool find_main_;
  bool cplusplus_;
  size_t position_ = 0;
  size_t line_ = 1;
  std::vector<Token> tokens_;
  std::vector<Edit> edits_;
  bool defines_main_ = false;
  bool void_main_ = false;
  size_t main_position_ = 0;
  std::vector<std::pair<size_t, size_t>> block_comments_;
};

fs::path prepare_file(const fs::path& source, const std::string& shown_name,
                      const std::vector<fs::path>& include_folders, std::map<fs::path, fs::path>& prepared,
                      const fs::path& output, bool find_main, bool cplusplus);

std::optional<fs::path> SourcePreparer::resolve(const std::string& name, bool quoted) const {
  if (!name.empty() && name[0] == '/') return find_include("/", name.substr(1));
  if (quoted) {
    if (std::optional<fs::path> found = find_include(folder_, name)) return found;
  }
  for (const fs::path& folder : include_folders_) {
    if (std::optional<fs::path> found = find_include(folder, name)) return found;
  }
  return std::nullopt;
}

void SourcePreparer::include_directive(size_t name_start, size_t name_end, char opener) {
  std::string name = text_.substr(name_start, name_end - name_start);
  std::replace(name.begin(), name.end(), '\\', '/');
  std::optional<fs::path> found = resolve(name, opener == '"');
  std::string replacement;
  if (found) {
    fs::path real = fs::weakly_canonical(*found);
    fs::path copy = prepare_file(real, found->string(), include_folders_, prepared_, output_, false, cplusplus_);
    replacement = quoted_path(copy.string());
  } else {
    // The system's or the DOS compilers' headers, all in lower case here.
    replacement = std::string(1, opener) + lower_case(name) + (opener == '"' ? '"' : '>');
  }
  edits_.push_back({name_start - 1, name_end + 1 - (name_start - 1), replacement});
}

void SourcePreparer::directive() {
  size_t start = position_;
  ++position_;
  skip_spaces_on_line();
  size_t word_start = position_;
  while (is_identifier_part(at(position_))) ++position_;
  std::string word = text_.substr(word_start, position_ - word_start);
  if (word == "include") {
    skip_spaces_on_line();
    char opener = at(position_);
    if (opener == '"' || opener == '<') {
      char closer = opener == '"' ? '"' : '>';
      size_t name_start = position_ + 1;
      size_t name_end = text_.find(closer, name_start);
      size_t line_end = text_.find('\n', name_start);
      if (name_end != std::string::npos && name_end < line_end) include_directive(name_start, name_end, opener);
    }
  }
  // To the end of the directive, its continued lines included; a macro's
  // Microsoft-style _asm becomes clang's __asm.
  size_t directive_line = line_;
  position_ = start;
  std::string body;
  while (position_ < text_.size() && text_[position_] != '\n') {
    if (text_[position_] == '\\' && at(position_ + 1) == '\n') {
      advance();
      advance();
      body += ' ';
      continue;
    }
    if (at(position_) == '/' && at(position_ + 1) == '*') {
      skip_block_comment();
      body += ' ';
      continue;
    }
    if (text_.compare(position_, 4, "_asm") == 0 && !is_identifier_part(at(position_ + 4)) &&
        (position_ == 0 || !is_identifier_part(text_[position_ - 1]))) {
      edits_.push_back({position_, 4, "__asm"});
    }
    body += text_[position_];
    advance();
  }
  if (word == "define") check_macro_assembly(body, directive_line);
}

// A macro's inline assembly, held to the same rules as the source's: each
// instruction runs from a keyword to the next keyword, brace or semicolon.
void SourcePreparer::check_macro_assembly(const std::string& body, size_t line) const {
  std::string instruction;
  bool in_assembly = false;
  auto finish = [&] {
    if (in_assembly) {
      if (std::optional<std::string> why = refusal(instruction)) {
        size_t first = instruction.find_first_not_of(" \t");
        size_t last = instruction.find_last_not_of(" \t");
        fail(line, "'" + instruction.substr(first, last - first + 1) + "' in a macro " + *why);
      }
    }
    instruction.clear();
  };
  for (size_t index = 0; index < body.size();) {
    bool word_start = index == 0 || !is_identifier_part(body[index - 1]);
    size_t length = 0;
    for (std::string_view keyword : {"__asm", "_asm", "asm"}) {
      size_t end = index + keyword.size();
      if (word_start && body.compare(index, keyword.size(), keyword) == 0 &&
          (end >= body.size() || !is_identifier_part(body[end]))) {
        length = keyword.size();
        break;
      }
    }
    if (length > 0) {
      finish();
      size_t next = body.find_first_not_of(" \t", index + length);
      // GNU C's asm ("...") and asm volatile (...) are not of this kind.
      in_assembly = next == std::string::npos || !(body[next] == '(' || body.compare(next, 8, "volatile") == 0 ||
                                                   body.compare(next, 12, "__volatile__") == 0);
      index += length;
      continue;
    }
    char c = body[index++];
    if (c == '{' || c == ';') {
      finish();
    } else if (c == '}') {
      finish();
      in_assembly = false;
    } else if (c == '"' || c == '\'') {
      // A literal ends what inline assembly there was: the macro goes on in C.
      finish();
      in_assembly = false;
    } else {
      instruction += c;
    }
  }
  finish();
}

// The statement after an inline assembly keyword, as instructions: a block in
// braces, or the rest of the line (Microsoft's form, where further __asm
// keywords separate instructions) or up to a semicolon (Borland's). In
// Microsoft's form ; begins a comment; in Borland's it ends an instruction.
void SourcePreparer::inline_assembly(const Token& keyword, bool borland) {
  std::vector<Instruction> instructions;
  std::string current;
  size_t current_line = line_;
  auto finish = [&] {
    size_t first = current.find_first_not_of(" \t");
    if (first != std::string::npos) {
      size_t last = current.find_last_not_of(" \t");
      instructions.push_back({current_line, current.substr(first, last - first + 1)});
    }
    current.clear();
  };
  skip_spaces_on_line();
  // The block's brace may stand on a later line, after comments.
  bool block = at(significant_after(position_)) == '{';
  if (block) {
    while (at(position_) != '{') advance();
    advance();
  }
  size_t end_line = line_;
  for (;;) {
    if (position_ >= text_.size()) fail(keyword.line, "inline assembly without its end");
    if (skip_comment()) continue;
    char c = text_[position_];
    if (c == ';' && !borland) {
      skip_rest_of_line();
      continue;
    }
    if (c == '}') {
      finish();
      end_line = line_;
      if (block) advance();
      break;
    }
    if (c == '\n' || (c == ';' && borland)) {
      finish();
      if (!block) {
        end_line = line_;
        if (c == ';') advance();
        break;
      }
      advance();
      current_line = line_;
      continue;
    }
    // Microsoft's separator between instructions on a line.
    if (!borland && (c == '_') &&
        (text_.compare(position_, 5, "__asm") == 0 || text_.compare(position_, 4, "_asm") == 0) &&
        !is_identifier_part(at(position_ + (text_.compare(position_, 5, "__asm") == 0 ? 5 : 4))) &&
        (position_ == 0 || !is_identifier_part(text_[position_ - 1]))) {
      finish();
      position_ += text_.compare(position_, 5, "__asm") == 0 ? 5 : 4;
      current_line = line_;
      continue;
    }
    current += c;
    advance();
  }
  if (!block && instructions.empty()) fail(keyword.line, "inline assembly without an instruction on its line");
  bool counts_in_rcx = false;
  for (const Instruction& instruction : instructions) {
    if (std::optional<std::string> why = refusal(instruction.text)) {
      fail(instruction.line, "'" + instruction.text + "' " + *why);
    }
    std::vector<std::string> words = words_of(instruction.text);
    if (!words.empty() && counting_instructions.count(words[0])) counts_in_rcx = true;
  }
  // The same instructions as one __asm block, each on its own line as numbered in the source.
  std::string rewritten = "__asm {\n";
  if (counts_in_rcx) rewritten += "xor ecx, ecx\n";
  for (const Instruction& instruction : instructions) {
    rewritten += line_directive(instruction.line, shown_name_) + instruction.text + "\n";
  }
  rewritten += "}\n" + line_directive(end_line, shown_name_);
  // What follows the statement on its last line keeps its place on that line.
  rewritten += std::string(position_ - text_.rfind('\n', position_ - 1) - 1, ' ');
  edits_.push_back({keyword.position, position_ - keyword.position, rewritten});
}

void SourcePreparer::find_main_definition() {
  int depth = 0;
  for (size_t index = 0; index < tokens_.size(); ++index) {
    const Token& token = tokens_[index];
    if (token.text == "{" || token.text == "(" || token.text == "[") ++depth;
    if (token.text == "}" || token.text == ")" || token.text == "]") --depth;
    if (depth != 0 || token.text != "main" || index + 1 >= tokens_.size() || tokens_[index + 1].text != "(") continue;
    // A class's member called main (Game::main) is not the program's.
    if (index > 0 && tokens_[index - 1].text == ":") continue;
    // The declaration's words before main, back to the last ; or }.
    bool is_void = false;
    for (size_t back = index; back-- > 0;) {
      const std::string& word = tokens_[back].text;
      if (word == ";" || word == "}" || word == "{") break;
      if (word == "void") is_void = true;
      if (word == "*") is_void = false;
    }
    // Past the parameters, and a definition's old-style declarations, to its body.
    size_t after = index + 1;
    int parentheses = 0;
    for (; after < tokens_.size(); ++after) {
      if (tokens_[after].text == "(") ++parentheses;
      if (tokens_[after].text == ")" && --parentheses == 0) break;
    }
    // A prototype ends here; old-style parameter declarations lead to the body.
    if (++after >= tokens_.size() || tokens_[after].text == ";" || tokens_[after].text == ",") continue;
    while (after < tokens_.size() && tokens_[after].text != "{") ++after;
    if (after >= tokens_.size()) continue;
    int braces = 0;
    size_t close = after;
    for (; close < tokens_.size(); ++close) {
      if (tokens_[close].text == "{") ++braces;
      if (tokens_[close].text == "}" && --braces == 0) break;
    }
    if (close >= tokens_.size()) return;
    defines_main_ = true;
    void_main_ = is_void;
    main_position_ = token.position;
    return;
  }
}

// main becomes dos_program_main with the user's lines as written, so that the
// compiler's messages quote them. A main that returns int stays main to the
// compiler, which makes its end a status of 0 as for main alone: in C its
// symbol is named here, in C++ tools/dos-cc renames it in the object. A C++
// void main, which C++ refuses, becomes it by a macro from its line on, and by
// name before that line.
void SourcePreparer::rename_main() {
  find_main_definition();
  if (defines_main_ && (!cplusplus_ || !void_main_)) return;
  size_t line_start = defines_main_ ? text_.rfind('\n', main_position_) : std::string::npos;
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  bool in_comment = std::any_of(block_comments_.begin(), block_comments_.end(), [&](const auto& comment) {
    return comment.first < line_start && line_start < comment.second;
  });
  bool continued = line_start >= 2 && text_[line_start - 2] == '\\';
  size_t renamed_before = text_.size();
  if (defines_main_ && !in_comment && !continued) {
    size_t line = 1 + std::count(text_.begin(), text_.begin() + line_start, '\n');
    edits_.push_back({line_start, 0, "#define main dos_program_main\n" + line_directive(line, shown_name_)});
    renamed_before = line_start;
  }
  for (const Token& token : tokens_) {
    if (token.text == "main" && token.position < renamed_before) {
      edits_.push_back({token.position, 4, "dos_program_main"});
    }
  }
}

std::string SourcePreparer::start_adapter(bool void_main) const {
  std::string call = cplusplus_ ? "reinterpret_cast<int (*)(int, char **, char **)>(main)"
                                : "((int (*)(int, char **, char **))main)";
  if (void_main) {
    call = cplusplus_ ? "reinterpret_cast<void (*)(int, char **, char **)>(dos_program_main)"
                      : "((void (*)(int, char **, char **))main)";
  }
  std::string body = void_main ? "  " + call + "(argument_count, arguments, environment);\n  return 0;\n"
                               : "  return " + call + "(argument_count, arguments, environment);\n";
  return std::string("#line 1 \"the program's start, from tools/dos-cc\"\n") + (cplusplus_ ? "extern \"C\" " : "") +
         "int dos_program_start(int argument_count, char **arguments, char **environment) {\n" + body + "}\n";
}

std::string SourcePreparer::prepare() {
  bool line_start = true;
  while (position_ < text_.size()) {
    char c = text_[position_];
    if (c == '\n') {
      advance();
      line_start = true;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r') {
      advance();
      continue;
    }
    if (c == '#' && line_start) {
      directive();
      continue;
    }
    line_start = false;
    if (skip_comment()) continue;
    if (c == '"' || c == '\'') {
      skip_literal(c);
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (is_identifier_part(at(position_)) || at(position_) == '.') advance();
      continue;
    }
    if (is_identifier_start(c)) {
      size_t start = position_;
      while (is_identifier_part(at(position_))) advance();
      Token token{text_.substr(start, position_ - start), start, line_};
      if (token.text == "_asm" || token.text == "__asm") {
        inline_assembly(token, false);
        continue;
      }
      if (token.text == "asm") {
        // Borland's statement or block, not GNU C's asm (...) or asm volatile (...).
        size_t next = significant_after(position_);
        size_t word_end = next;
        while (is_identifier_part(at(word_end))) ++word_end;
        std::string word = text_.substr(next, word_end - next);
        bool gnu =
            at(next) == '(' || word == "volatile" || word == "__volatile__" || word == "goto" || word == "inline";
        if (!gnu) {
          inline_assembly(token, true);
          continue;
        }
      }
      tokens_.push_back(std::move(token));
      continue;
    }
    tokens_.push_back({std::string(1, c), position_, line_});
    advance();
  }

  if (find_main_) rename_main();
  std::sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.position < b.position; });
  std::string result = line_directive(1, shown_name_);
  if (defines_main_ && !cplusplus_) result = "#pragma redefine_extname main dos_program_main\n" + result;
  size_t copied = 0;
  for (const Edit& edit : edits_) {
    result.append(text_, copied, edit.position - copied);
    result += edit.replacement;
    copied = edit.position + edit.length;
  }
  result.append(text_, copied, std::string::npos);
  if (defines_main_) result += start_adapter(void_main_);
  return result;
}

fs::path prepare_file(const fs::path& source, const std::string& shown_name,
                      const std::vector<fs::path>& include_folders, std::map<fs::path, fs::path>& prepared,
                      const fs::path& output, bool find_main, bool cplusplus) {
  fs::path real = fs::weakly_canonical(fs::absolute(source));
  if (auto found = prepared.find(real); found != prepared.end()) return found->second;
  fs::path copy = output / real.relative_path();
  // Named before it is written, so that a header that includes itself ends.
  prepared[real] = copy;
  SourcePreparer preparer(read_dos_text(real), shown_name, real.parent_path(), include_folders, prepared, output,
                          find_main, cplusplus);
  std::string text = preparer.prepare();
  fs::create_directories(copy.parent_path());
  std::ofstream out(copy, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error(copy.string() + ": cannot write it");
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  std::string language;
  fs::path output;
  std::vector<fs::path> include_folders;
  std::string source;
  for (int index = 1; index < argc; ++index) {
    std::string argument = argv[index];
    if (index + 1 < argc && argument == "--language") {
      language = argv[++index];
    } else if (index + 1 < argc && argument == "--output") {
      output = argv[++index];
    } else if (index + 1 < argc && argument == "--include") {
      include_folders.push_back(fs::absolute(argv[++index]));
    } else {
      source = argument;
    }
  }
  if ((language != "c" && language != "c++") || output.empty() || source.empty()) {
    std::cerr << "usage: dos_source --language c|c++ --output FOLDER [--include FOLDER]... SOURCE\n";
    return 2;
  }
  try {
    std::map<fs::path, fs::path> prepared;
    std::cout << prepare_file(source, source, include_folders, prepared, fs::absolute(output), true, language == "c++")
                     .string()
              << "\n";
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
