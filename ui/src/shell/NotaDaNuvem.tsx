import { useEffect, useState } from "react";

import { invocar } from "../bridge/bridge";

export const ESPERA_DA_NUVEM_MS = 600;
export const INTERVALO_DA_NUVEM_MS = 5000;

interface Hidratacao {
  pending: number;
  names: string[];
}

// "Baixando N arquivos da nuvem…" while the patient's folder still has files
// that the sync client has not brought down.
export function NotaDaNuvem({ nome }: { nome: string }) {
  const [resposta, setResposta] = useState<{ nome: string; valor: Hidratacao | null } | null>(null);
  const emBranco = nome.trim() === "";
  useEffect(() => {
    if (emBranco) return;
    let atual = true;
    const perguntar = () =>
      invocar<Hidratacao>("hidratar_paciente", { nome }).then(
        (valor) => {
          if (atual) setResposta({ nome, valor });
        },
        () => {
          if (atual) setResposta({ nome, valor: null });
        },
      );
    const primeira = setTimeout(perguntar, ESPERA_DA_NUVEM_MS);
    const seguintes = setInterval(perguntar, INTERVALO_DA_NUVEM_MS);
    return () => {
      atual = false;
      clearTimeout(primeira);
      clearInterval(seguintes);
    };
  }, [nome, emBranco]);
  const valor = !emBranco && resposta?.nome === nome ? resposta.valor : null;
  if (!valor || !(valor.pending > 0)) return null;
  return (
    <span className="nota baixando" title={"Ainda na nuvem: " + valor.names.slice(0, 8).join(", ")}>
      Baixando {valor.pending} {valor.pending === 1 ? "arquivo da nuvem" : "arquivos da nuvem"}…
    </span>
  );
}
