/*
 * Builds the program's exception and logs its text at INFO as soon as it is constructed. The text
 * is assembled once from the code, function, details and, for a positive line, the file and line,
 * then cached for what(). A copy or assignment takes every field but that cache. RethrowNamingFile
 * puts a data file's name in front of the details when they lack it.
 */
#include "quenlor_exception.h"

#include <sstream>

#include "quenlor_log.h"

namespace Quenlor {

Exception::Exception(uint32_t code, const std::string& details, const std::string& function,
                     const char* file, int line)
    : m_nLine(line), m_Code(code), m_strDetails(details), m_strFunction(function),
      m_strFile(file ? file : "") {
  // Calling GetFullText here fills the cache, so what() later hands out a pointer into a string
  // that stays put.
  CLog::Instance().Write(LOG_INFO, GetFullText());
}

Exception::Exception(uint32_t code, const std::string& details, const std::string& function)
    : Exception(code, details, function, "", 0) {}

Exception::Exception(const Exception& other)
    : std::exception(other), m_nLine(other.m_nLine), m_Code(other.m_Code),
      m_strDetails(other.m_strDetails), m_strFunction(other.m_strFunction),
      m_strFile(other.m_strFile) {}

Exception& Exception::operator=(const Exception& other) {
  if (this != &other) {
    m_nLine = other.m_nLine;
    m_Code = other.m_Code;
    m_strDetails = other.m_strDetails;
    // The text is cleared rather than copied, so the next GetFullText builds it from the assigned
    // fields.
    m_strText.clear();
    m_strFunction = other.m_strFunction;
    m_strFile = other.m_strFile;
  }
  return *this;
}

const std::string& Exception::GetFullText() const {
  // The fields never change after construction (assignment clears the text), so the text is
  // built once; rebuilding would invalidate pointers what() handed out.
  if (!m_strText.empty()) return m_strText;
  std::ostringstream text;
  text << "Exception!\n\n"
       << "Code: " << m_Code << "\nFunc: " << m_strFunction << "\nDetails: " << m_strDetails << ". ";
  if (m_nLine > 0) text << "\nFile: " << m_strFile << "\nLine: " << m_nLine;
  m_strText = text.str();
  return m_strText;
}

const char* Exception::what() const noexcept {
  try {
    return GetFullText().c_str();
  } catch (...) {
    // Falls back to a fixed literal if building the text throws, since what() must not throw.
    return "Exception!";
  }
}

void RethrowNamingFile(const std::string& file, const Exception& error) {
  // Throws a copy of the same exception, which logs nothing. The other branch constructs a new
  // exception, which logs again.
  if (error.GetDetails().find(file) != std::string::npos) throw error;
  throw Exception(error.GetCode(), file + ": " + error.GetDetails(), error.GetFunction(), error.GetFile().c_str(),
                  error.GetLine());
}

}  // namespace Quenlor
