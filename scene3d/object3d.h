#pragma once
// The script objects of the 3D stage. C3DObject (kind 2007) is a 3D node decor that is also a
// script scope, exactly as the 2D Object decor is for 2D decors: it owns an instance of a script
// class with its own variables, thread and event handlers, and starts the handler a message
// names. Its renderer node is a plain node, so it draws nothing itself: it groups and steers its
// 3D children. Beyond the 2D object it takes the messages "Silent" and "UnSilent", which switch
// whether it reports running actions (and start no handler).
//
// C3DConfigObject (same kind) also listens for configuration changes, as the 2D Object decor
// does, and is the base of the 3D control and button.

#include "decor/core/script_object.h"
#include "scene3d/node3d_decor.h"

// The decor queries of 3D objects' scripts (their fatal errors at source-file id 20135).
const CNativeFunctionTable& Object3DDecorQueries();

class C3DObject : public CScriptObjectOn<C3DNode> {
 public:
  C3DObject(const CFilePath& scriptFile, const CCommandValue& classCommand)
      : CScriptObjectOn(scriptFile, classCommand, 0) {}
  C3DObject(const C3DObject& other) = default;

  CDecor* Clone() const override;
  int GetKind() const override;
  // "Silent" and "UnSilent" set and clear the silent flag; the rest as the 2D object.
  void ReceiveMessage(const CVariant& message) override;
  // A "ready" block does not run a 3D object's constructor ahead: it starts when attached in
  // its stage, as every 3D decor.
  bool IsScriptObject() override { return false; }

 protected:
  const CScriptObjectSites& GetObjectSites() const override;
};

class C3DConfigObject : public CConfigObjectOn<C3DObject> {
 public:
  using CConfigObjectOn::CConfigObjectOn;
  C3DConfigObject(const C3DConfigObject& other) = default;

  CDecor* Clone() const override;
};

extern template class CScriptObjectOn<C3DNode>;
extern template class CConfigObjectOn<C3DObject>;
