#pragma once
// CGameSubStage: a sub-stage of a game screen. Its scripts compile at its owner's version level
// (the game's, with the game's statements and commands, when the owner is a game screen), and it
// runs the game's own statements (category 28) at once with itself as their context, as a game
// screen does. The play screen runs the scene and its layout in two of them.

#include "decor/core/sub_stage.h"

class CGameSubStage : public CSubStage {
 public:
  using CSubStage::CSubStage;
  CGameSubStage(const CGameSubStage& other) = default;

  CDecor* Clone() const override { return new CGameSubStage(*this); }

 protected:
  void RunHigherLayerInstruction(const CInstructionRoot& instruction) override;
};
