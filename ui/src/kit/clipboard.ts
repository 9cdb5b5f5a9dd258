// Text handed to the system's clipboard through the window.
import { invocar } from "../bridge/bridge";

export function copiarTexto(texto: string): Promise<void> {
  return invocar<void>("plugin:clipboard-manager|write_text", { text: texto });
}
