@echo off
rem Demo stand-in for the virus protection tool on the stick.
echo Kestrin demo: the virus protection tool would run here.
echo Press any key to close this window.
pause >nul
