/*
 * Turns sound commands into instructions and runs them. A compile handler reads its keywords into
 * defaults, turns words into mode numbers and percentages into factors, and appends a carrier
 * owning the resulting action. At run time the carrier passes that action and its channel spec to
 * the stage's sound system, which picks the channels. Unsync works on the shared clock master
 * instead, and the ready state swaps load carriers for preloaded ones.
 */
#include "sound/sound_commands.h"

#include <utility>

#include "app/application.h"
#include "decor/core/stage_services.h"
#include "script/compiler/code_block.h"
#include "script/compiler/keyword_parameters.h"
#include "script/compiler/script_compiler.h"
#include "script/compiler/statement_instructions.h"
#include "script/values/named_value.h"
#include "script/values/script_interfaces.h"
#include "sound/sound_channel.h"
#include "sound/sound_system.h"

namespace {

constexpr int kCommandFileId = 20511;
constexpr int kLineLoadCommandOverlap = 40;
constexpr int kLineLoadBuffer = 50;
constexpr int kLinePlayCommandFlow = 90;
constexpr int kLinePlayCommandOverlap = 100;
constexpr int kLineSyncPlayFlow = 136;
constexpr int kLineSyncPlayOverlap = 146;
constexpr int kLineFlowFlow = 324;

// The word tables are separate because the same word has a different meaning per keyword:
// "Continue" is kPlayContinue for a play but kLoadContinue for a load. A lookup must use the table
// of its own keyword.
constexpr CNamedValue kFlowWords[] = {
    {"Once", kFlowOnce}, {"Repeat", kFlowRepeat}, {"Auto", kFlowAuto}};
constexpr CNamedValue kPlayOverlapWords[] = {
    {"Replay", kPlayReplay}, {"Continue", kPlayContinue}, {"Auto", kPlayAuto}};
constexpr CNamedValue kLoadOverlapWords[] = {
    {"Reload", kLoadReload}, {"Continue", kLoadContinue}, {"Auto", kLoadAuto}};
constexpr CNamedValue kBufferWords[] = {
    {"Static", kBufferStatic}, {"Stream", kBufferStream}, {"Auto", kBufferAuto}};

// Handlers append only when sound plays in this run and the call is not left to run time.
bool Emits(const CScriptCompiler& compiler) { return IsSoundEnabled() && !compiler.IsDeferred(); }

// Takes over the action: after the call the block's instruction owns it, and the caller's pointer
// is empty.
void AppendCarrier(CCodeBlock& block, const std::string& spec,
                   std::unique_ptr<CSoundAction> action) {
  block.Append(std::make_unique<CSoundCommandInstruction>(CChannelSpec(spec), std::move(action)));
}

// SoundPlay and SoundSyncPlay: the same keywords; the sync play's words fail on its own lines.
void CompilePlay(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block,
                 bool sync) {
  std::string to;
  // These defaults are percentages like the script's values, and stand when a keyword is left out:
  // full volume, centre pan and the unchanged frequency.
  float volume = 100;
  float pan = 0;
  float frequency = 100;
  std::string flow = "Auto";
  std::string overlap = "Continue";
  compiler.ParseKeywordParameters(command, {CKeywordParameter::SoundList("to", &to),
                                            CKeywordParameter::Percent("volume", &volume),
                                            CKeywordParameter::Percent("pan", &pan),
                                            CKeywordParameter::Percent("frequency", &frequency),
                                            {"flow", &flow},
                                            {"overlap", &overlap}});
  // Words are looked up before the Emits check, so a wrong word fails the compile even in a run
  // without sound.
  const int flowMode = ParseNamedWord(kFlowWords, flow, kCommandFileId,
                                      sync ? kLineSyncPlayFlow : kLinePlayCommandFlow);
  const int overlapMode = ParseNamedWord(kPlayOverlapWords, overlap, kCommandFileId,
                                         sync ? kLineSyncPlayOverlap : kLinePlayCommandOverlap);
  if (!Emits(compiler)) return;
  // Percentages become factors here: volume 50 gives 0.5, pan -100 gives -1.0 and frequency 100
  // gives 1.0.
  AppendCarrier(block, to,
                std::make_unique<CSoundPlayAction>(volume * 0.01, pan * 0.01, frequency * 0.01,
                                                   flowMode, overlapMode, sync));
  // The Draw must follow the carrier, so that the play has been carried out, and the channel can
  // already be clock master, when the draw executes.
  if (sync) block.Append(std::make_unique<CDrawInstruction>());
}

// SoundStop, SoundClear, SoundPause and SoundResume: a channel list only.
template <class Action>
void CompileChannelCommand(CScriptCompiler& compiler, CCommandInterface& command,
                           CCodeBlock& block) {
  std::string to;
  // Keywords are read even when nothing will be appended, so the command is parsed the same way
  // with sound on or off.
  compiler.ParseKeywordParameters(command, {CKeywordParameter::SoundList("to", &to)});
  if (Emits(compiler)) AppendCarrier(block, to, std::make_unique<Action>());
}

// SoundVolume, SoundPan and SoundFrequency: a fade of the value keyword over "time".
template <class Action>
void CompileTweenCommand(CScriptCompiler& compiler, CCommandInterface& command, CCodeBlock& block,
                         const char* valueName, float value) {
  std::string to;
  // Without "time" the tween gets a duration of 0 ms, and without "relative" the value is an
  // absolute target.
  int time = 0;
  EaseFunction step = easing::Linear;
  bool relative = false;
  compiler.ParseKeywordParameters(command, {CKeywordParameter::SoundList("to", &to),
                                            {"time", &time},
                                            {"step", &step},
                                            CKeywordParameter::Percent(valueName, &value),
                                            {"relative", &relative}});
  if (!Emits(compiler)) return;
  // A negative time is raised to 0 before the cast, because an unsigned conversion would turn -1
  // into an enormous duration. A value of 25 reaches the action as 0.25.
  AppendCarrier(block, to,
                std::make_unique<Action>(value * 0.01, relative,
                                         static_cast<unsigned>(std::max(0, time)), step));
}

}  // namespace

CSoundCommandInstruction::CSoundCommandInstruction(CChannelSpec spec,
                                                   std::unique_ptr<CSoundAction> action)
    : m_spec(std::move(spec)), m_action(std::move(action)) {}

// The action is held by a unique pointer, so the copy needs a clone of its own; the two carriers
// then share no action and can be destroyed in either order.
std::unique_ptr<CInstructionRoot> CSoundCommandInstruction::Clone() const {
  return std::make_unique<CSoundCommandInstruction>(m_spec, m_action->CloneAction());
}

void CSoundCommandInstruction::Execute(CExecutionContext& context) const {
  CStageSound* sound = context.GetSoundSystem();
  // A stage without a sound system skips the command silently.
  if (sound == nullptr) return;
  // The engine's sound system takes the channel spec as parsed; another stage sound gets its text.
  if (sound->GetStageSoundKind() == CSoundSystem::kStageSoundKind) {
    // The downcast is valid only because the kind was compared first; a stage sound of another
    // class must not report this kind.
    static_cast<CSoundSystem*>(sound)->RunActionOnSpec(m_spec, *m_action);
  } else {
    sound->RunActionOnSpec(m_spec.GetText(), *m_action);
  }
}

// Does nothing when no channel is master, so a script may unsync at any time.
void CSoundUnsyncInstruction::Execute(CExecutionContext& context) const {
  int group = 0;
  int channel = 0;
  if (!GetClockSyncMaster(group, channel)) return;
  // The master's group and channel were copied out above, because they are still needed for the
  // lookup after the clock is released. The release comes before the sound system check, so it
  // happens even if the channel can't be reached.
  ClearClockSync();
  CStageSound* sound = context.GetSoundSystem();
  if (sound == nullptr) return;
  if (CStageSoundChannel* master = sound->GetChannel(group, channel)) master->SetClockSync(true);
}

// Each downcast below is guarded by a kind check: first that the instruction is a sound carrier,
// then that its action is a load. Whatever fails either check is cloned unchanged, and the source
// instruction is not altered in any case.
std::unique_ptr<CInstructionRoot> PrepareSoundCommandForReady(const CInstructionRoot& instruction) {
  if (instruction.GetKind() != kKindSoundCommand) return instruction.Clone();
  const auto& carrier = static_cast<const CSoundCommandInstruction&>(instruction);
  if (carrier.GetAction().GetKind() != kKindSoundLoad) return instruction.Clone();
  const auto& load = static_cast<const CSoundLoadAction&>(carrier.GetAction());
  auto preload = std::make_unique<CSoundPreloadAction>(load.GetPath(), load.GetOverlap());
  // Preparing happens before the preload moves into the carrier, while this function still holds
  // it by its concrete type.
  preload->Prepare();
  return std::make_unique<CSoundCommandInstruction>(carrier.GetSpec(), std::move(preload));
}

void CompileSoundLoadCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string channel;
  CFilePath sound;
  std::string overlap = "Auto";
  std::string buffer = "Auto";
  // A load names one channel through "channel", unlike the other commands, whose "to" takes a
  // list.
  compiler.ParseKeywordParameters(command, {CKeywordParameter::SoundChannel("channel", &channel),
                                            {"sound", &sound},
                                            {"overlap", &overlap},
                                            {"buffer", &buffer}});
  // Both words are resolved before the Emits check, as in CompilePlay, and each has its own line
  // for failures.
  const int overlapMode =
      ParseNamedWord(kLoadOverlapWords, overlap, kCommandFileId, kLineLoadCommandOverlap);
  const int bufferMode = ParseNamedWord(kBufferWords, buffer, kCommandFileId, kLineLoadBuffer);
  if (!Emits(compiler)) return;
  AppendCarrier(block, channel, std::make_unique<CSoundLoadAction>(sound, overlapMode, bufferMode));
}

void CompileSoundPlayCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  CompilePlay(compiler, command, block, false);
}

void CompileSoundSyncPlayCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                 CCodeBlock& block) {
  CompilePlay(compiler, command, block, true);
}

void CompileSoundUnsyncCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  // The command declares no keywords, but its call is still parsed against the empty list.
  compiler.ParseKeywordParameters(command, {});
  if (Emits(compiler)) block.Append(std::make_unique<CSoundUnsyncInstruction>());
}

void CompileSoundStopCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  // Stop, clear, pause and resume differ only in the action type, which is built without
  // arguments; a new command of this form needs an action with a default constructor.
  CompileChannelCommand<CSoundStopAction>(compiler, command, block);
}

void CompileSoundClearCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CompileChannelCommand<CSoundClearAction>(compiler, command, block);
}

void CompileSoundPauseCommand(CScriptCompiler& compiler, CCommandInterface& command,
                              CCodeBlock& block) {
  CompileChannelCommand<CSoundPauseAction>(compiler, command, block);
}

void CompileSoundResumeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  CompileChannelCommand<CSoundResumeAction>(compiler, command, block);
}

void CompileSoundVolumeCommand(CScriptCompiler& compiler, CCommandInterface& command,
                               CCodeBlock& block) {
  // The last argument is the percentage used when the script omits the value: a bare SoundVolume
  // targets 1.0, which is full volume.
  CompileTweenCommand<CSoundVolumeAction>(compiler, command, block, "volume", 100);
}

void CompileSoundPanCommand(CScriptCompiler& compiler, CCommandInterface& command,
                            CCodeBlock& block) {
  // An omitted pan targets 0, the centre.
  CompileTweenCommand<CSoundPanAction>(compiler, command, block, "pan", 0);
}

void CompileSoundFrequencyCommand(CScriptCompiler& compiler, CCommandInterface& command,
                                  CCodeBlock& block) {
  // An omitted frequency targets a ratio of 1.0, the sound's own sample rate.
  CompileTweenCommand<CSoundFrequencyAction>(compiler, command, block, "frequency", 100);
}

void CompileSoundFlowCommand(CScriptCompiler& compiler, CCommandInterface& command,
                             CCodeBlock& block) {
  std::string to;
  std::string flow = "Auto";
  compiler.ParseKeywordParameters(command,
                                  {CKeywordParameter::SoundList("to", &to), {"flow", &flow}});
  // Unlike in a play, the flow word is the whole content of this command; omitted, it resolves to
  // kFlowAuto.
  const int flowMode = ParseNamedWord(kFlowWords, flow, kCommandFileId, kLineFlowFlow);
  if (Emits(compiler)) AppendCarrier(block, to, std::make_unique<CSoundFlowAction>(flowMode));
}
