// The engine's WebAssembly, compiled once for the page and its worker.  It
// sits in the engine's script as a data: URL; the page reads it from there
// rather than fetching it, so that the page asks nothing of any address.
'use strict';

function engineModule(scriptText) {
  const m = scriptText.match(/data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/);
  if (!m) return Promise.reject(new Error('the engine\'s script holds no WebAssembly'));
  const text = atob(m[1]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return WebAssembly.compile(bytes);
}

// The options of createAlloyEngine that instantiate `module` instead of
// compiling the engine's own copy.
function instantiatedFrom(module) {
  return {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  };
}
