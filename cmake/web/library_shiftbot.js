// JavaScript that SDL's browser code calls but does not pull into the build itself (its sound
// starts through autoResumeAudioContext, its callbacks through dynCall).
mergeInto(LibraryManager.library, {
  sb_web_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  sb_web_deps: function () {},
});
