import { useCallback, useEffect, useRef, useState } from "react";

import { enderecoDoArquivo, invocar } from "../../bridge/bridge";
import { SEM_NOME_DO_PACIENTE } from "../../kit/constants";
import { useComando } from "../../kit/command_hooks";
import { chaveDoPaciente } from "../../kit/patient_search";
import { Painel } from "../../widgets/Painel";
import "./fotos.css";
import { PainelCompararFotos } from "./PainelCompararFotos";
import { PainelTirarDaLista } from "./PainelTirarDaLista";
import { diaLocalDoArquivo, textoDaNuvem } from "./photos";
import type { EstadoDaNuvem, Foto, FotoRecusada, PastaDoPaciente } from "./types";
import { mensagemNaSecao } from "../../kit/patients_folder_reach";

export type PropsDaSecaoDeFotos = { nome: string };

export const SEM_NOME = SEM_NOME_DO_PACIENTE;
export const SEM_PASTA_DE_PACIENTES =
  "Escolha a pasta onde ficam os pacientes em Configurações para o app encontrar as fotos.";

// One photo over the whole window; a click or Esc closes it.
function FotoAmpliada({ foto, aoFechar }: { foto: Foto; aoFechar: () => void }) {
  const camada = useRef<HTMLDivElement>(null);
  useEffect(() => camada.current?.focus(), []);
  return (
    <div
      ref={camada}
      className="ampliada"
      tabIndex={-1}
      onClick={aoFechar}
      onKeyDown={(e) => {
        if (e.key === "Escape") aoFechar();
      }}
    >
      <figure>
        <img src={enderecoDoArquivo(foto.path)} alt={foto.name} />
        <figcaption>{foto.name} · clique para fechar</figcaption>
      </figure>
    </div>
  );
}

// What was read of one patient's folder.
interface PastaLida {
  paciente: string;
  // Null when the folder answer says there is no patients folder.
  pasta: PastaDoPaciente | null;
  respondida: boolean;
  fotos: Foto[];
  recusadas: FotoRecusada[];
  erro: string | null;
}

const NADA_LIDO: Omit<PastaLida, "paciente"> = { pasta: null, respondida: false, fotos: [], recusadas: [], erro: null };

export const FOTOS_RECUSADAS = "Estas imagens não aparecem aqui, porque podem ser de outro paciente:";

// The patient's folder: where it is, its photos, the comparison of two days
// and the removal from the list.
export function SecaoDeFotos({ nome }: PropsDaSecaoDeFotos) {
  const [lida, setLida] = useState<PastaLida | null>(null);
  const [ampliada, setAmpliada] = useState<Foto | null>(null);
  const { dados: nuvem } = useComando<EstadoDaNuvem>("estado_da_nuvem", { nome });

  // Only the load of the name still typed counts, and what shows is that
  // patient's folder alone: another name shows nothing until its own answer.
  const nomeAtual = useRef(nome);
  nomeAtual.current = nome;
  const paciente = chaveDoPaciente(nome);
  const daqui = lida?.paciente === paciente ? lida : null;
  const pasta = daqui?.pasta ?? null;
  const fotos = daqui?.fotos ?? [];
  const recusadas = daqui?.recusadas ?? [];
  const erro = daqui?.erro ?? null;
  const semPastaDePacientes = daqui?.respondida === true && daqui.pasta === null && nome.trim() !== "";

  const carregar = useCallback(async (mostrarErro: boolean) => {
    const pedido = nomeAtual.current;
    const doPedido = chaveDoPaciente(pedido);
    const atual = () => nomeAtual.current === pedido;
    const mudar = (mudanca: Partial<PastaLida>) =>
      setLida((l) => ({ ...(l?.paciente === doPedido ? l : NADA_LIDO), ...mudanca, paciente: doPedido }));
    try {
      const resposta = await invocar<PastaDoPaciente | null>("pasta_do_paciente", { nome: pedido });
      if (!atual()) return;
      mudar({ pasta: resposta, respondida: true, erro: null });
      const lista = resposta?.exists ? await invocar<(Foto | FotoRecusada)[]>("listar_fotos", { nome: pedido }) : [];
      if (atual())
        mudar({
          fotos: lista.filter((f): f is Foto => !("problem" in f)),
          recusadas: lista.filter((f): f is FotoRecusada => "problem" in f),
        });
    } catch (e) {
      if (atual()) mudar(mostrarErro ? { erro: mensagemNaSecao(e) } : {});
    }
  }, []);
  useEffect(() => {
    void carregar(true);
  }, [nome, carregar]);
  const recarregar = useCallback(() => void carregar(false), [carregar]);

  const criarPasta = () => {
    const doPedido = paciente;
    invocar<PastaDoPaciente>("criar_pasta_do_paciente", { nome }).then(
      (criada) => setLida((l) => (l?.paciente === doPedido ? { ...l, pasta: criada } : l)),
      (e: unknown) => setLida((l) => (l?.paciente === doPedido ? { ...l, erro: mensagemNaSecao(e) } : l)),
    );
  };
  const abrirPasta = () => {
    const doPedido = paciente;
    invocar("abrir_pasta", { nome }).catch((e: unknown) =>
      setLida((l) => (l?.paciente === doPedido ? { ...l, erro: mensagemNaSecao(e) } : l)),
    );
  };

  const existe = pasta?.exists === true;
  const pendentes = nuvem?.pending ?? 0;
  const acao = pasta && (
    <div className="acoes">
      {existe ? (
        <>
          <button type="button" className="secundario" onClick={abrirPasta}>
            Abrir pasta
          </button>
          <button type="button" className="secundario" onClick={recarregar}>
            Atualizar
          </button>
        </>
      ) : (
        <button type="button" onClick={criarPasta}>
          Criar pasta
        </button>
      )}
    </div>
  );

  return (
    <div className="colunas-empilhadas">
      <Painel titulo={pasta ? `Pasta de ${pasta.folderName}` : "Fotos do paciente"} acao={acao} largo>
        {erro && <p className="avisos">{erro}</p>}
        {nome.trim() === "" && <p className="pendente">{SEM_NOME}</p>}
        {semPastaDePacientes && <p className="avisos">{SEM_PASTA_DE_PACIENTES}</p>}
        {pasta && (
          <p className="nota">
            {pasta.path}
            {!pasta.exists && " · ainda não existe"}
          </p>
        )}
        {nuvem && pendentes > 0 && <p className="nota">{textoDaNuvem(nuvem)}</p>}
        {recusadas.length > 0 && (
          <div className="avisos fotos-recusadas">
            <p>{FOTOS_RECUSADAS}</p>
            <ul>
              {recusadas.map((r) => (
                <li key={r.name}>{r.problem}</li>
              ))}
            </ul>
          </div>
        )}
        {existe && fotos.length === 0 && recusadas.length === 0 && (
          <p className="pendente">
            {pendentes > 0 ? "As imagens desta pasta ainda estão descendo da nuvem." : "Nenhuma imagem nesta pasta ainda."}
          </p>
        )}
        {fotos.length > 0 && (
          <div className="galeria">
            {fotos.map((f) => (
              <button key={f.path} type="button" className="miniatura" onClick={() => setAmpliada(f)}>
                <img loading="lazy" alt={f.name} src={enderecoDoArquivo(f.path)} />
                <span>{f.name}</span>
                {f.modified && <small>{diaLocalDoArquivo(f.modified)}</small>}
              </button>
            ))}
          </div>
        )}
        {ampliada && <FotoAmpliada foto={ampliada} aoFechar={() => setAmpliada(null)} />}
      </Painel>
      <PainelCompararFotos nome={nome} />
      {existe && <PainelTirarDaLista nome={nome} aoRemover={recarregar} />}
    </div>
  );
}
