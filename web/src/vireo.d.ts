// The framework's invoke bridge, placed on the window by the framework's injected scripts.
interface VireoInternals {
  invoke(cmd: string, args?: Record<string, unknown>, options?: unknown): Promise<unknown>;
}

interface Window {
  __VIREO_INTERNALS__: VireoInternals;
}
