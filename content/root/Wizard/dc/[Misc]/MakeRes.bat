@echo off
rem MakeRes.bat - compiles the resource scripts of ooPinProj (every *.rc of this folder)
rem into resource files with the Delphi resource compiler (brcc32, on the PATH of
rem Delphi ooDelphiVersion). Run it once after generation and after changing a script.
rem Generated ooDateTime by ooWizardDeepName ooWizardVersion.

setlocal
cd /d "%~dp0"
set FAILED=0
for %%f in (*.rc) do (
  echo Compiling %%f
  brcc32 -fo"%%~nf.res" "%%f" || set FAILED=1
)
if "%FAILED%"=="1" (
  echo Some resource scripts of ooPinProj could not be compiled.
  exit /b 1
)
echo Resources of ooPinProj are up to date.
endlocal
