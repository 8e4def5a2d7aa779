// The skinning vertex program of SkinIndexed4 (docs/effect-format.md): GLSL for the
// compatibility profile, with the fixed-function fragment stages, fog included, after it.
//
// Up to four bones a vertex. The format's blend values are the weights, the last bone taking
// 1 - their sum; with FVF_LASTBETA_UBYTE4 the last blend value holds the four bone indices as
// bytes (first byte, first bone), else the bones are 0, 1, 2, 3. Without blend values a vertex
// follows palette entry 0 alone, so rigid meshes draw through the same effect. Matrices are
// row-vector ones: handed to GL as they lie, they read as their transposes, so M * v here is
// v x M.
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "platform/debug_output.h"
#include "platform/gl/gl_device.h"
// Last: it turns the GL entry points into counted calls.
#include "platform/gl/gl_counted.h"

namespace plat::gl {

namespace {

// Attribute slots no fixed-function array aliases.
constexpr GLuint WEIGHTS_ATTRIBUTE = 6;
constexpr GLuint INDICES_ATTRIBUTE = 7;

// Entry 21 is the view: indices past the palette use it alone.
const char* const kSkinningProgram = R"(#version 120
attribute vec4 quenlorWeights;
attribute vec4 quenlorIndices;
uniform mat4 quenlorPalette[22];
uniform mat4 quenlorProjection;
uniform float quenlorWeightCount;
void main() {
  vec4 position = vec4(gl_Vertex.xyz, 1.0);
  vec4 eye = vec4(0.0);
  float rest = 1.0;
  for (int i = 0; i < 4; ++i) {
    bool last = float(i) >= quenlorWeightCount;
    float weight = last ? rest : quenlorWeights[i];
    rest -= weight;
    int index = int(min(quenlorIndices[i] + 0.5, 21.0));
    eye += weight * (quenlorPalette[index] * position);
    if (last) break;
  }
  gl_Position = quenlorProjection * eye;
  gl_FrontColor = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_FogFragCoord = abs(eye.z);
}
)";

GLuint BuildProgram() {
  const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  glShaderSource(shader, 1, &kSkinningProgram, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetShaderInfoLog(shader, sizeof text, nullptr, text);
    DebugOutput((std::string("Skinning program does not compile: ") + text + "\n").c_str());
    glDeleteShader(shader);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, shader);
  glBindAttribLocation(program, WEIGHTS_ATTRIBUTE, "quenlorWeights");
  glBindAttribLocation(program, INDICES_ATTRIBUTE, "quenlorIndices");
  glLinkProgram(program);
  glDeleteShader(shader);  // goes with the program
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char text[1024] = {};
    glGetProgramInfoLog(program, sizeof text, nullptr, text);
    DebugOutput((std::string("Skinning program does not link: ") + text + "\n").c_str());
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

DeviceResult GlDevice::SetSkinningMatrices(const float* palette, uint32_t count, const float projection[16]) {
  if (!palette || !projection || count > MAX_SKIN_MATRICES) return DEVERR_INVALIDCALL;
  FlushBatch();
  for (uint32_t n = 0; n < MAX_SKIN_MATRICES; ++n) {
    if (n < count)
      std::copy(palette + 16 * n, palette + 16 * n + 16, m_SkinPalette[n].begin());
    else
      m_SkinPalette[n] = IdentityMatrix();
  }
  std::copy(projection, projection + 16, m_SkinProjection.begin());
  return DEV_OK;
}

bool GlDevice::BeginSkinning(const VertexLayout& layout, const char* base, int stride) {
  if (m_nVertexProgram != fx::VERTEX_PROGRAM_SKIN_INDEXED4 || layout.pretransformed) return false;
  if (!m_Skin.name && !m_bSkinProgramFailed) {
    m_Skin.name = BuildProgram();
    m_bSkinProgramFailed = m_Skin.name == 0;
    if (m_Skin.name) {
      m_Skin.palette = glGetUniformLocation(m_Skin.name, "quenlorPalette");
      m_Skin.projection = glGetUniformLocation(m_Skin.name, "quenlorProjection");
      m_Skin.weightCount = glGetUniformLocation(m_Skin.name, "quenlorWeightCount");
    }
  }
  if (!m_Skin.name) return false;
  // Bound until a draw without it, the end of the scene or a reset: a run of skinned draws binds
  // it once.
  if (!m_Skin.bound) glUseProgram(m_Skin.name);
  m_Skin.bound = true;

  float palette[(MAX_SKIN_MATRICES + 1) * 16];
  for (uint32_t n = 0; n < MAX_SKIN_MATRICES; ++n) std::copy(m_SkinPalette[n].begin(), m_SkinPalette[n].end(), palette + 16 * n);
  const Matrix16& view = m_Transforms.Get(TS_VIEW);
  std::copy(view.begin(), view.end(), palette + 16 * MAX_SKIN_MATRICES);
  glUniformMatrix4fv(m_Skin.palette, MAX_SKIN_MATRICES + 1, GL_FALSE, palette);
  if (!m_Skin.projectionKnown || m_Skin.projectionSent != m_SkinProjection) {
    glUniformMatrix4fv(m_Skin.projection, 1, GL_FALSE, m_SkinProjection.data());
    m_Skin.projectionSent = m_SkinProjection;
    m_Skin.projectionKnown = true;
  }

  const unsigned values = layout.weights;
  const unsigned weights = values - (layout.packedIndices && values > 0 ? 1u : 0u);
  const float weightCount = static_cast<float>(weights < 3 ? weights : 3);
  if (m_Skin.weightCountSent != weightCount) {
    glUniform1f(m_Skin.weightCount, weightCount);
    m_Skin.weightCountSent = weightCount;
  }
  if (weights > 0) {
    if (!m_Skin.weightsArray) glEnableVertexAttribArray(WEIGHTS_ATTRIBUTE);
    glVertexAttribPointer(WEIGHTS_ATTRIBUTE, static_cast<GLint>(weights < 4 ? weights : 4), GL_FLOAT, GL_FALSE, stride,
                          base + layout.weight);
    m_Skin.weightsConstant = false;
  } else {
    if (m_Skin.weightsArray) glDisableVertexAttribArray(WEIGHTS_ATTRIBUTE);
    if (!m_Skin.weightsConstant) glVertexAttrib4f(WEIGHTS_ATTRIBUTE, 0.0f, 0.0f, 0.0f, 0.0f);
    m_Skin.weightsConstant = true;
  }
  m_Skin.weightsArray = weights > 0;
  const bool packed = layout.packedIndices && values > 0;
  if (packed) {
    if (!m_Skin.indicesArray) glEnableVertexAttribArray(INDICES_ATTRIBUTE);
    glVertexAttribPointer(INDICES_ATTRIBUTE, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                          base + layout.weight + 4 * (values - 1));
    m_Skin.indicesConstant = false;
  } else {
    if (m_Skin.indicesArray) glDisableVertexAttribArray(INDICES_ATTRIBUTE);
    if (!m_Skin.indicesConstant) glVertexAttrib4f(INDICES_ATTRIBUTE, 0.0f, 1.0f, 2.0f, 3.0f);
    m_Skin.indicesConstant = true;
  }
  m_Skin.indicesArray = packed;
  return true;
}

void GlDevice::EndSkinning() {
  if (!m_Skin.bound) return;
  if (m_Skin.weightsArray) glDisableVertexAttribArray(WEIGHTS_ATTRIBUTE);
  if (m_Skin.indicesArray) glDisableVertexAttribArray(INDICES_ATTRIBUTE);
  glUseProgram(0);
  m_Skin.bound = m_Skin.weightsArray = m_Skin.indicesArray = false;
}

}  // namespace plat::gl
