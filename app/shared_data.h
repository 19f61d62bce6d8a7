#pragma once
// CSharedData: the current share variables, which scripts read and write through the stage's
// variable lookup, the copy last saved or loaded, and their file "UserData/Share.dat".
//
// The file: "SharData" (8 bytes), version 100 (4 bytes), then a scrambled region of the check
// word (4 bytes), the time of the save (nine 32-bit fields: seconds, minutes, hours, day of month,
// month 0-11, years since 1900, day of week, day of year, daylight saving) and the serialised share
// variables, then the key word that undoes the scrambling (4 bytes). All integers little-endian.

#include <array>
#include <cstdint>
#include <string>

#include "decor/core/stage_services.h"
#include "foundation/stored_time.h"
#include "script/values/variable.h"

class CFilePath;

// Load's answers besides 0.
constexpr int kShareUnreadable = 1;           // the file cannot be read
constexpr int kShareWrongMagic = 2;           // it does not begin with "SharData"
constexpr int kShareWrongVersion = 3;         // its version is not 100
constexpr int kShareTruncated = 4;            // it ends early or is damaged
constexpr int kShareWrongCheckWord = 5;       // the scrambled check word does not match
constexpr int kShareOtherDeclarations = 100;  // its variables are not the declared ones

// The byte scrambler of the file: each byte is combined with the low 8 bits of a 32-bit state,
// which then takes in the byte's plain value. Both return the final state; unscrambling with the
// seed scrambling started from restores the bytes.
uint32_t ScrambleBytes(char* data, size_t size, uint32_t seed);
// The seed of the scrambler's first pass over the region; the key word is the state it ends in.
constexpr uint32_t kShareScrambleSeed = 0x5A17C3E1u;
uint32_t UnscrambleBytes(char* data, size_t size, uint32_t seed);

class CSharedData : public CSharedDataService {
 public:
  // The nine fields of the time of the last save, load or reset.
  using Timestamp = CStoredTime;

  // Time now; current and saved copy := the share declarations of DataDefinitions().
  void Reset();
  // 0, or one of the codes above. On 0 the saved copy equals current; on 100 current holds what
  // the file had (the caller resets); on any other code current is unchanged.
  int Load(const CFilePath& file);
  // Writes current as the file through a temporary file, so a failed write keeps the previous
  // file; 0 or SaveToFile's code. The saved copy follows current only when the write succeeded,
  // so the next switch tries again.
  int Save(const CFilePath& file) override;
  // Current differs from the saved copy in names, types or values. Compared by their stored
  // bytes, so values of every kind (structs in variants among them) compare without error.
  bool HasChanged() override;
  CVariable* FindShareVariable(const std::string& name) override { return m_current.Find(name); }

  CVariableMap& GetCurrent() { return m_current; }
  const CVariableMap& GetSaved() const { return m_saved; }
  const Timestamp& GetTimestamp() const { return m_timestamp; }

 private:
  Timestamp m_timestamp{};
  CVariableMap m_current;
  CVariableMap m_saved;
};

// The program's one shared data.
CSharedData& SharedData();
