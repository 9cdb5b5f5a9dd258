import { usePerguntaPeriodica } from "../kit/command_hooks";
import { contar } from "../kit/numbers";

export const ESPERA_DA_NUVEM_MS = 600;
export const INTERVALO_DA_NUVEM_MS = 5000;

interface Hidratacao {
  pending: number;
  names: string[];
}

// "Baixando N arquivos da nuvem…" while the patient's folder still has files
// that the sync client has not brought down.
export function NotaDaNuvem({ nome }: { nome: string }) {
  const valor = usePerguntaPeriodica<Hidratacao>("hidratar_paciente", nome, ESPERA_DA_NUVEM_MS, INTERVALO_DA_NUVEM_MS);
  if (!valor || !(valor.pending > 0)) return null;
  return (
    <span className="nota baixando" title={"Ainda na nuvem: " + valor.names.slice(0, 8).join(", ")}>
      Baixando {contar(valor.pending, "arquivo da nuvem", "arquivos da nuvem")}…
    </span>
  );
}
