import type { ReactNode } from "react";

import { useAvisoDeUso } from "../kit/command_hooks";
import { AceiteDoTermo } from "./AceiteDoTermo";

// Nothing of the program runs before the terms of use stand accepted: until
// the answer arrives a plain start screen, then the terms alone while they
// are not accepted. What it wraps mounts once, when they are (or when the
// answer failed: the program is not held back by a failed read).
export function PortaDoTermo({ children }: { children: ReactNode }) {
  const { termo, respondido, recarregar } = useAvisoDeUso();
  if (!respondido) return <TelaDeInicio />;
  if (termo && !termo.accepted) return <AceiteDoTermo texto={termo.full} aoAceitar={recarregar} />;
  return children;
}

function TelaDeInicio() {
  return (
    <div className="tela-de-inicio" aria-busy="true">
      <img src="/icone.png" width={48} height={48} alt="" />
      <span>Quorlane Tools</span>
    </div>
  );
}
