// The web unit tests under Node: the program's environment is Node's (BH_ASSETS, BH_LOG, HOME),
// as a native test's is its shell's.
/* global Module, ENV */
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
