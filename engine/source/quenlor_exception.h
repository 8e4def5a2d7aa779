// The one exception type of the program. Constructing it writes its full text to the log.
#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace Quenlor {

// Codes of the program's vocabulary; system errors pass errno or a result code instead.
enum : uint32_t {
  ERR_GENERAL = 0,
  ERR_FILE_NOT_FOUND = 4,
  ERR_DEVICE_RESET = 5,
  ERR_NO_GRAPHICS = 9,
  ERR_TEXTURE = 10,
};

class Exception : public std::exception {
 public:
  Exception(uint32_t code, const std::string& details, const std::string& function,
            const char* file, int line);
  Exception(uint32_t code, const std::string& details, const std::string& function);

  // A copy carries every field but the text, which it builds again on demand; copying logs nothing.
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);

  const std::string& GetFullText() const;
  const char* what() const noexcept override;

  uint32_t GetCode() const { return m_Code; }
  const std::string& GetDetails() const { return m_strDetails; }
  const std::string& GetFunction() const { return m_strFunction; }
  const std::string& GetFile() const { return m_strFile; }
  int GetLine() const { return m_nLine; }

 private:
  int m_nLine;
  uint32_t m_Code;
  std::string m_strDetails;
  mutable std::string m_strText;
  std::string m_strFunction;
  std::string m_strFile;
};

// Throws `error` again with "file: " before its details, unless they name the file already: the
// player's message must say which data file failed.
[[noreturn]] void RethrowNamingFile(const std::string& file, const Exception& error);

}  // namespace Quenlor

// Throws Quenlor::Exception with the throw site's file and line.
#define QUENLOR_EXCEPT(code, details, function) \
  throw ::Quenlor::Exception((code), (details), (function), __FILE__, __LINE__)

// Throws Quenlor::Exception with a fixed file and line: for messages whose source location is
// part of what logs and tools expect, whatever the file's layout today.
#define QUENLOR_EXCEPT_AT(code, details, function, file, line) \
  throw ::Quenlor::Exception((code), (details), (function), (file), (line))
