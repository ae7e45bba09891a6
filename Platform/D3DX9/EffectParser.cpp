/*
 * Parses effect text into an EffectDescription with a hand-written recursive descent parser.
 * ParseEffect clears the result and runs a Parser, whose Run loop reads one leading word per
 * declaration and hands over to the matching method. Those methods share a cursor and a line
 * counter that move forward together, so code that steps over a newline has to count it. Shader
 * bodies are copied as raw text, and state values stay strings for later translation. Parsing
 * stops at the first error, which is kept with its line number.
 */
#include "Platform/D3DX9/EffectParser.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace
{

/// Highest index a state assignment takes ("Sampler[15]"); far above any stage count.
constexpr int kMaxStateIndex = 255;

// Holds the text by reference, so the string has to outlive the parser. An instance is good for
// one Run, since the cursor, the name tables and the error are not reset.
class Parser
{
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    // Reaching the end between declarations is the only success. A word that is no keyword is
    // taken for a type name, so misspelled keywords surface as unknown declarations from
    // Parameter.
    bool Run(EffectDescription* out)
    {
        for (;;)
        {
            SkipSpace();
            if (AtEnd())
                return true;
            const int line = m_line;
            std::string word = Identifier();
            if (word.empty())
                return Error("expected a declaration");
            if (word == "technique")
            {
                if (!Technique(out))
                    return false;
            }
            else if (word == "vertexshader" || word == "pixelshader")
            {
                EffectStage stage;
                stage.vertex = word == "vertexshader";
                stage.name = Identifier();
                if (stage.name.empty())
                    return Error("a shader needs a name");
                // The insert does the duplicate test itself: second is false when the name was
                // already in the set.
                if (!m_stageNames.insert(stage.name).second)
                    return Error("shader '" + stage.name + "' is defined twice");
                // Taken before RawBlock moves the counter past the body, because this number is
                // meant to locate the start of the shader.
                stage.line = m_line;
                if (!RawBlock(&stage.body))
                    return false;
                out->stages.push_back(stage);
            }
            else if (word == "glsl")
            {
                std::string body;
                if (!RawBlock(&body))
                    return false;
                out->shared += body;
                // The break keeps blocks apart, so a preprocessor directive on the last line of
                // one cannot run into the first line of the next.
                out->shared += "\n";
            }
            else if (word == "sampler")
            {
                if (!Sampler(out))
                    return false;
            }
            else if (!Parameter(word, line, out))
                return false;
        }
    }

    // Stays empty until something fails.
    std::string error;

private:
    bool AtEnd() const { return m_pos >= m_text.size(); }
    // The zero at the end matches none of the characters the parser looks for, so callers can
    // compare without a bounds check.
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }

    // Returns false so that callers can report and leave in one statement. The first message wins:
    // when Sampler misses its '=', Expect has already recorded that, and the later "expected
    // sampler_state" is ignored.
    bool Error(const std::string& reason)
    {
        if (error.empty())
            error = "line " + std::to_string(m_line) + ": " + reason;
        return false;
    }

    // Steps over a comment starting at the cursor; false when there is none.
    bool SkipComment()
    {
        if (m_pos + 1 >= m_text.size() || m_text[m_pos] != '/')
            return false;
        if (m_text[m_pos + 1] == '/')
        {
            // Stops on the newline rather than after it, leaving it for the caller to count.
            while (!AtEnd() && m_text[m_pos] != '\n')
                ++m_pos;
            return true;
        }
        if (m_text[m_pos + 1] != '*')
            return false;
        m_pos += 2;
        // Newlines inside the comment are counted here because the callers never see them. The
        // bounds test before the look-ahead covers a '*' that is the last character.
        while (!AtEnd() && !(m_text[m_pos] == '*' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/'))
        {
            if (m_text[m_pos] == '\n')
                ++m_line;
            ++m_pos;
        }
        // An unclosed comment runs to the end of the text without an error of its own; whatever
        // was expected next then fails.
        m_pos = AtEnd() ? m_pos : m_pos + 2;
        return true;
    }

    // Comments count as blank space. A '/' that starts no comment ends the loop and is left for
    // the caller.
    void SkipSpace()
    {
        while (!AtEnd())
        {
            const char c = m_text[m_pos];
            if (c == '\n')
            {
                ++m_line;
                ++m_pos;
            }
            else if (std::isspace(static_cast<unsigned char>(c)))
                ++m_pos;
            else if (!SkipComment())
                break;
        }
    }

    // Returns an empty string, with only blanks consumed, when the next character cannot start a
    // name. Callers use that both to detect errors and to test for optional names. Digits are
    // allowed after the first character, as in "float4x4".
    std::string Identifier()
    {
        SkipSpace();
        size_t start = m_pos;
        // The cast matters for bytes above 127, since a negative char is not a valid argument to
        // isalpha.
        if (AtEnd() || !(std::isalpha(static_cast<unsigned char>(Peek())) || Peek() == '_'))
            return std::string();
        while (!AtEnd() && (std::isalnum(static_cast<unsigned char>(Peek())) || Peek() == '_'))
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // For characters the grammar demands; a mismatch records an error and leaves the character
    // unread.
    bool Expect(char c)
    {
        SkipSpace();
        if (Peek() != c)
            return Error(std::string("expected '") + c + "'");
        ++m_pos;
        return true;
    }

    // For optional characters: a miss is silent, though blanks before it are consumed either way.
    bool Accept(char c)
    {
        SkipSpace();
        if (Peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // The text between a '{' and its matching '}', braces inside comments ignored.
    bool RawBlock(std::string* body)
    {
        if (!Expect('{'))
            return false;
        const int startLine = m_line;
        size_t start = m_pos;
        int depth = 1;
        while (!AtEnd())
        {
            const char c = m_text[m_pos];
            if (c == '\n')
                ++m_line;
            // Has to come before the brace tests, or a brace in a comment would change the depth.
            // The newline count above cannot clash with the one in SkipComment, because a comment
            // never starts on a newline.
            if (SkipComment())
                continue;
            // The opening brace is already counted as depth 1. In "{ a { b } c }" the depth goes
            // 1, 2, 1, 0, and the body ends just before the last brace.
            if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0)
            {
                *body = m_text.substr(start, m_pos - start);
                ++m_pos;
                return true;
            }
            ++m_pos;
        }
        // Points the message at the line where the block opened; the counter has reached the end
        // of the text by now.
        m_line = startLine;
        return Error("block is never closed");
    }

    // Relies on strtod stopping at the string's terminator, and detects a missing number by the
    // end pointer not moving.
    bool Number(float* value)
    {
        SkipSpace();
        const char* begin = m_text.c_str() + m_pos;
        char* end = nullptr;
        const double v = std::strtod(begin, &end);
        if (end == begin)
            return Error("expected a number");
        m_pos += static_cast<size_t>(end - begin);
        // Accepts the C-style suffix, so "0.5f" reads as 0.5.
        if (Peek() == 'f' || Peek() == 'F')
            ++m_pos;
        *value = static_cast<float>(v);
        return true;
    }

    // The words up to ';' of a state assignment, joined by single blanks; <name> loses its brackets.
    bool AssignmentValue(std::string* value)
    {
        // Turns "<Diffuse>;" into "Diffuse". Blanks inside the value are kept as written and
        // trailing ones are cut. The scan ends at a newline, but the final Expect skips blanks, so
        // the ';' may stand on the next line.
        value->clear();
        SkipSpace();
        bool bracketed = Accept('<');
        while (!AtEnd() && Peek() != ';' && Peek() != '}' && Peek() != '\n')
        {
            if (bracketed && Peek() == '>')
            {
                ++m_pos;
                break;
            }
            value->push_back(m_text[m_pos++]);
        }
        while (!value->empty() && std::isspace(static_cast<unsigned char>(value->back())))
            value->pop_back();
        if (value->empty())
            return Error("an assignment needs a value");
        return Expect(';');
    }

    // Serves both passes and sampler_state blocks. Keys and values are not checked against known
    // states here; only the syntax is.
    bool Assignments(std::vector<EffectAssignment>* states)
    {
        if (!Expect('{'))
            return false;
        while (!Accept('}'))
        {
            // Without this test, a missing '}' would be reported as a missing state name.
            if (AtEnd())
                return Error("block is never closed");
            EffectAssignment a;
            a.line = m_line;
            a.key = Identifier();
            if (a.key.empty())
                return Error("expected a state name");
            if (Accept('['))
            {
                float index = 0.f;
                if (!Number(&index))
                    return false;
                // Written as a negated range so that NaN, which strtod can produce from "nan",
                // fails as well. It also keeps the later conversion to int in range.
                if (!(index >= 0.f && index <= static_cast<float>(kMaxStateIndex)))
                    return Error("a state index runs from 0 to " + std::to_string(kMaxStateIndex));
                if (!Expect(']'))
                    return false;
                // The index becomes part of the key in one fixed spelling, so "Sampler [ 3 ]" is
                // stored as "Sampler[3]".
                a.key += "[" + std::to_string(static_cast<int>(index)) + "]";
            }
            if (!Expect('=') || !AssignmentValue(&a.value))
                return false;
            states->push_back(a);
        }
        return true;
    }

    bool Technique(EffectDescription* out)
    {
        EffectTechnique technique;
        technique.name = Identifier();
        if (technique.name.empty())
            return Error("a technique needs a name");
        if (!Expect('{'))
            return false;
        while (!Accept('}'))
        {
            if (AtEnd())
                return Error("technique is never closed");
            if (Identifier() != "pass")
                return Error("expected a pass");
            EffectPass pass;
            pass.name = Identifier();
            // An unnamed pass is called after its position: the third pass becomes "P2" even if
            // the first two have names.
            if (pass.name.empty())
                pass.name = "P" + std::to_string(technique.passes.size());
            if (!Assignments(&pass.states))
                return false;
            technique.passes.push_back(pass);
        }
        out->techniques.push_back(technique);
        return true;
    }

    // The texture parameter has to be declared above the sampler, because the lookup sees only
    // parameters already parsed.
    bool Sampler(EffectDescription* out)
    {
        EffectSampler sampler;
        sampler.name = Identifier();
        if (sampler.name.empty())
            return Error("a sampler needs a name");
        if (!Expect('=') || Identifier() != "sampler_state")
            return Error("expected sampler_state");
        if (!Assignments(&sampler.states))
            return false;
        Accept(';');
        // The loop keeps overwriting, so with several Texture entries the last one counts.
        for (const EffectAssignment& a : sampler.states)
            if (a.key == "Texture")
                sampler.texture = a.value;
        const auto found = m_parameterIndex.find(sampler.texture);
        // Points into the vector, which is fine here because no parameter is added while the
        // pointer is in use.
        const EffectParameter* texture = found == m_parameterIndex.end() ? nullptr : &out->parameters[found->second];
        if (!texture || (texture->type != EffectParamType::Texture2D && texture->type != EffectParamType::Texture3D &&
                         texture->type != EffectParamType::TextureCube))
            return Error("sampler '" + sampler.name + "' reads no texture parameter");
        out->samplers.push_back(sampler);
        return true;
    }

    // Handles type, name, optional default and the closing ';'. The parameter is added to the
    // output only after all of it has parsed.
    bool Parameter(const std::string& typeName, int line, EffectDescription* out)
    {
        // The number is how many default values the type needs; zero marks the texture types,
        // which accept none.
        static const std::map<std::string, std::pair<EffectParamType, int>> types = {
            {"bool", {EffectParamType::Bool, 1}},           {"int", {EffectParamType::Int, 1}},
            {"float", {EffectParamType::Float, 1}},         {"float2", {EffectParamType::Float2, 2}},
            {"float3", {EffectParamType::Float3, 3}},       {"float4", {EffectParamType::Float4, 4}},
            {"float4x4", {EffectParamType::Float4x4, 16}},  {"texture", {EffectParamType::Texture2D, 0}},
            {"texture2D", {EffectParamType::Texture2D, 0}}, {"texture3D", {EffectParamType::Texture3D, 0}},
            {"textureCUBE", {EffectParamType::TextureCube, 0}},
        };
        auto type = types.find(typeName);
        if (type == types.end())
        {
            m_line = line;
            return Error("unknown declaration '" + typeName + "'");
        }
        EffectParameter p;
        p.type = type->second.first;
        p.name = Identifier();
        if (p.name.empty())
            return Error("a parameter needs a name");
        if (m_parameterIndex.count(p.name))
            return Error("parameter '" + p.name + "' is declared twice");
        if (Accept('='))
        {
            const int count = type->second.second;
            if (count == 0)
                return Error("a texture has no default");
            if (Accept('{'))
            {
                // At least one number is required, and a comma must be followed by another, so
                // "{}" and "{1, 2,}" both fail.
                do
                {
                    float v;
                    if (!Number(&v))
                        return false;
                    p.defaultValue.push_back(v);
                } while (Accept(','));
                if (!Expect('}'))
                    return false;
            }
            else
            {
                const size_t before = m_pos;
                const std::string word = Identifier();
                if (word == "true" || word == "false")
                    p.defaultValue.push_back(word == "true" ? 1.f : 0.f);
                else
                {
                    m_pos = before;
                    float v;
                    if (!Number(&v))
                        return false;
                    p.defaultValue.push_back(v);
                }
            }
            // The count must match exactly. "float3 c = 1;" fails with one value against three, as
            // a single value is not spread over the components.
            if (static_cast<int>(p.defaultValue.size()) != count)
                return Error("parameter '" + p.name + "' needs " + std::to_string(count) + " values");
        }
        if (!Expect(';'))
            return false;
        // The size before the push is the index the new element will get. Indices are stored
        // instead of pointers because growth of the vector moves its elements.
        m_parameterIndex.emplace(p.name, out->parameters.size());
        out->parameters.push_back(p);
        return true;
    }

    const std::string& m_text;
    size_t m_pos = 0;
    int m_line = 1;
    // Names seen so far, so that a file of many declarations parses in linear time.
    std::unordered_map<std::string, size_t> m_parameterIndex; ///< into the description's parameters
    std::unordered_set<std::string> m_stageNames;
};

} // namespace

// Compares names with case and returns null when none matches. The pointer refers to an element of
// stages and is void once that vector changes.
const EffectStage* EffectDescription::FindStage(const std::string& name) const
{
    for (const EffectStage& s : stages)
        if (s.name == name)
            return &s;
    return nullptr;
}

// Scans in declaration order; the result is null for an unknown name and otherwise lives only as
// long as the parameters vector is unchanged.
const EffectParameter* EffectDescription::FindParameter(const std::string& name) const
{
    for (const EffectParameter& p : parameters)
        if (p.name == name)
            return &p;
    return nullptr;
}

// After a failure *out holds the declarations completed before the error, so callers should use it
// only when the result is true. The error pointer may be null; a null out returns false without a
// message.
bool ParseEffect(const std::string& text, EffectDescription* out, std::string* error)
{
    if (!out)
        return false;
    *out = EffectDescription();
    Parser parser(text);
    if (parser.Run(out))
        return true;
    if (error)
        *error = parser.error;
    return false;
}
