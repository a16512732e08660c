#!/bin/sh
# Checks the layer rule over the includes under source/: a layer includes
# only itself and the layers below it.
#   platform (rtl, winapi, classes < graphics < vcl < styles; db; script)
#   < zt (zrl, zcl, zvcl, profilere) < base, adopted
#   < host (the ERP host stand-in and the script host; never in the module)
# The platform layer includes nothing above it, nothing below host includes
# host, and zt includes base only in the units listed here, each with the
# reason its place in the unit layout gives it. Prints every include that
# breaks the rule and fails if there is one.
set -eu
cd "$(dirname "$0")/../source"

# zt units that sit above base by the unit layout:
#   uUnitList.cpp            the ordered list that starts every unit of the
#                            process, whatever its layer
#   uCfgReaderACe.cpp, uDLLProject.cpp, uGUIProject.cpp,
#   uFrameController.*, uFrame.*, uFrameNull.h, uFrameActivateEvent.cpp
#                            projects and frames are wired through the
#                            service container and the contextual objects
#                            and parameters of base/lib/Core
#   uBuildInfoACe.cpp, iAntiFlicker.cpp
#                            use base/lib/Core's core functions and objects
#   uHelperTControl.cpp, uZtEdit.cpp, uZtDirectoryEdit.cpp, uZCLMemo.cpp,
#   uZCLRadioGroup.cpp, uZtLabel.*, uVclDBGrids.*, uZCLStringGrid.h
#                            data-aware controls and grids bind to the data
#                            sets, fields and painters of base/lib
#   rProfilingHandler.cpp, uProfilerProject.cpp
#                            the profiler engine reports into the areas of
#                            base/lib/profilerw
zt_above_base='
zt/zrl/uUnitList.cpp
zt/zrl/uCfgReaderACe.cpp
zt/zrl/uDLLProject.cpp
zt/zrl/uBuildInfoACe.cpp
zt/zcl/uGUIProject.cpp
zt/zcl/uFrameController.h
zt/zcl/uFrameController.cpp
zt/zcl/uFrame.h
zt/zcl/uFrame.cpp
zt/zcl/uFrameNull.h
zt/zcl/uFrameActivateEvent.cpp
zt/zcl/iAntiFlicker.cpp
zt/zcl/uHelperTControl.cpp
zt/zcl/uZtEdit.cpp
zt/zcl/uZtDirectoryEdit.cpp
zt/zcl/uZCLMemo.cpp
zt/zcl/uZCLRadioGroup.cpp
zt/zcl/uZtLabel.h
zt/zcl/uZtLabel.cpp
zt/zvcl/uVclDBGrids.h
zt/zvcl/uVclDBGrids.cpp
zt/zvcl/uZCLStringGrid.h
zt/profilere/rProfilingHandler.cpp
zt/profilere/uProfilerProject.cpp
'

bad=$(
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(zt|base|adopted|host)/' platform || true
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"host/' platform zt base adopted || true
  grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(base|adopted)/' zt |
    while IFS=: read -r file rest; do
      case "$zt_above_base" in *"
$file
"*) ;; *) echo "$file:$rest" ;; esac
    done
)
if [ -n "$bad" ]; then
  echo "layers: includes that reach above their layer (see scripts/layers.sh):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "layers: every include stays in its layer or below"
