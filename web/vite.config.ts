import { defineConfig } from "vite";

// The build output is embedded into the program; the build directory is given on the command line.
export default defineConfig({
  build: {
    // The logos go into the page as inline data addresses, whatever their size.
    assetsInlineLimit: (file) => (file.endsWith(".svg") ? true : undefined),
  },
});
