// Vireo's page API: window.__VIREO__, a thin layer over window.__VIREO_INTERNALS__.invoke with the
// command keys of the framework's plug-ins. Built by concatenating framework/js/api/*.js in a fixed
// order: this prelude, the members, then the epilogue that publishes the object.
(function () {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__VIREO__')) return;
  const internals = window.__VIREO_INTERNALS__;
  if (!internals) return;

  // The members of window.__VIREO__, filled by the files that follow.
  const api = {};

  // Sends a plug-in command: "plugin:<plugin>|<command>".
  const pluginInvoke = (plugin, command, args = {}, options) =>
    api.core.invoke('plugin:' + plugin + '|' + command, args, options);
