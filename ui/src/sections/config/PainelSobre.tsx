import { useAtualizacao } from "../../contexts/ProvedorDeAtualizacao";
import { useAvisoDeUso } from "../../kit/command_hooks";
import { LinhaDoLaudo } from "../../widgets/LinhaDoLaudo";
import { Painel } from "../../widgets/Painel";
import { formatarMomento } from "./settings_texts";

// The version, the update search and the terms of use.
export function PainelSobre({ versao }: { versao: string }) {
  const { termo } = useAvisoDeUso();
  return (
    <Painel titulo="Sobre" acao={<BotaoDeAtualizacao />}>
      <LinhaDoLaudo rotulo="Versão" valor={versao || "—"} />
      <SituacaoDaAtualizacao />
      <LinhaDoLaudo
        rotulo="Cartão da balança"
        valor="busca automática"
        nota="O app procura a pasta TANITA nos volumes montados a cada 3 segundos."
      />
      <p className="nota">
        Quorlane Tools 2. As preferências ficam na pasta de configuração do sistema; os dados de cada paciente, na pasta
        dele.
      </p>
      {termo && (
        <>
          <p className="avisos aviso-de-uso">{termo.full}</p>
          {termo.acceptedAt !== null && (
            <p className="nota">
              Termo aceito em {formatarMomento(termo.acceptedAt)} (versão {termo.version}).
            </p>
          )}
        </>
      )}
    </Painel>
  );
}

function BotaoDeAtualizacao() {
  const { estado, procurar } = useAtualizacao();
  if (estado.fase === "pronta" || estado.fase === "instalando") return null;
  const ocupado = estado.fase === "procurando" || estado.fase === "baixando";
  return (
    <button type="button" className="secundario" disabled={ocupado} onClick={() => void procurar(true)}>
      {ocupado ? "Procurando…" : "Procurar atualização"}
    </button>
  );
}

function SituacaoDaAtualizacao() {
  const { estado, instalar } = useAtualizacao();
  switch (estado.fase) {
    case "em-dia":
      return <p className="nota situacao-da-atualizacao">Esta é a versão mais recente.</p>;
    case "baixando":
      return <p className="nota situacao-da-atualizacao">Baixando a versão {estado.versao}…</p>;
    case "pronta":
    case "instalando": {
      const instalando = estado.fase === "instalando";
      return (
        <>
          <p className="nota situacao-da-atualizacao">
            A versão {estado.versao} está baixada.{estado.notas ? ` ${estado.notas}` : ""}
          </p>
          <button type="button" disabled={instalando} onClick={() => void instalar()}>
            {instalando ? "Instalando…" : "Atualizar e reiniciar"}
          </button>
        </>
      );
    }
    case "falhou":
      return <p className="avisos situacao-da-atualizacao">{estado.mensagem}</p>;
    default:
      return (
        <p className="nota situacao-da-atualizacao">
          O app procura versão nova sozinho ao abrir e avisa no pé do menu quando ela estiver pronta. Nada do que está
          no app sai do computador nessa busca.
        </p>
      );
  }
}
