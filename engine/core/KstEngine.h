// Everything a plugin or a host of plugins needs from the engine.
#pragma once

#include "KstComponents.h"
#include "KstDock.h"
#include "KstGuard.h"
#include "KstLog.h"
#include "KstManager.h"
#include "KstMethodResult.h"
#include "KstModule.h"
#include "KstStreaming.h"
#include "KstValues.h"
#include "KstVars.h"
