import { useEffect, useId, useMemo, useRef, useState, type Ref } from "react";

import { invocar } from "../bridge/bridge";
import type { PacienteDaLista } from "../bridge/types";
import { formatarDia } from "../kit/dates";
import { grafiaExistente, sugerirPacientes, textoDoRetorno } from "../kit/patient_search";
import { contar } from "../kit/numbers";

function Sugestao({ paciente, escolher }: { paciente: PacienteDaLista; escolher: () => void }) {
  const { records, lastVisit, followUp, problem } = paciente;
  // A history that was not read says so, not "no records" nor a return.
  if (problem)
    return (
      <button type="button" onClick={escolher}>
        <span>{paciente.name}</span>
        <small className="atrasado" title={problem}>
          histórico não lido
        </small>
      </button>
    );
  const contagem = records === 0 ? "sem registros" : contar(records, "registro", "registros");
  const retorno = textoDoRetorno(followUp);
  const prazo = followUp.dueOn
    ? `Prazo combinado: ${formatarDia(followUp.dueOn)} (a cada ${followUp.intervalMonths} meses)`
    : undefined;
  return (
    <button type="button" onClick={escolher}>
      <span>{paciente.name}</span>
      <small>
        {contagem}
        {lastVisit && ` · ${formatarDia(lastVisit)}`}
      </small>
      {retorno && (
        <small className={followUp.status === "overdue" ? "atrasado" : "a-vencer"} title={prazo}>
          {retorno}
        </small>
      )}
    </button>
  );
}

// The shell's patient field: the typed name, suggestions from the patients
// folder, and the spelling already in the records.
export function CampoDoPaciente({
  nome,
  aoMudar,
  versaoDaPasta,
  campo,
}: {
  nome: string;
  aoMudar: (nome: string) => void;
  versaoDaPasta: number;
  campo?: Ref<HTMLInputElement>;
}) {
  const id = useId();
  const bloco = useRef<HTMLDivElement>(null);
  const [pacientes, setPacientes] = useState<PacienteDaLista[]>([]);
  const [aberta, setAberta] = useState(false);

  useEffect(() => {
    let atual = true;
    invocar<PacienteDaLista[]>("listar_pacientes").then(
      (lista) => {
        if (atual && Array.isArray(lista)) setPacientes(lista);
      },
      () => {},
    );
    return () => {
      atual = false;
    };
  }, [versaoDaPasta]);

  useEffect(() => {
    if (!aberta) return;
    const fora = (e: MouseEvent) => {
      if (bloco.current && !bloco.current.contains(e.target as Node)) setAberta(false);
    };
    document.addEventListener("mousedown", fora);
    return () => document.removeEventListener("mousedown", fora);
  }, [aberta]);

  const sugestoes = useMemo(() => sugerirPacientes(pacientes, nome), [pacientes, nome]);
  const grafia = aberta ? null : grafiaExistente(pacientes, nome);
  const escolher = (escolhido: string) => {
    aoMudar(escolhido);
    setAberta(false);
  };

  return (
    <div className="campo nome" ref={bloco}>
      <label htmlFor={id}>Paciente</label>
      <input
        id={id}
        ref={campo}
        value={nome}
        placeholder="Nome do paciente"
        autoFocus
        autoComplete="off"
        onChange={(e) => {
          aoMudar(e.target.value);
          setAberta(true);
        }}
        onFocus={() => setAberta(true)}
        onKeyDown={(e) => {
          if (e.key === "Escape") setAberta(false);
        }}
      />
      {aberta && sugestoes.length > 0 && (
        <div className="sugestoes">
          {sugestoes.map((p) => (
            <Sugestao key={p.path} paciente={p} escolher={() => escolher(p.name)} />
          ))}
        </div>
      )}
      {grafia !== null && (
        <button
          type="button"
          className="sugestao-nome"
          title="Usar a grafia que já está no prontuário evita dividir o histórico em dois nomes."
          onClick={() => aoMudar(grafia)}
        >
          Já existe “{grafia}”. Usar esse nome?
        </button>
      )}
    </div>
  );
}
